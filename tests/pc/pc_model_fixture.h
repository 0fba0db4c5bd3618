// A PcModel with an observer that records what the model reports.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "pc/pc_model.h"

namespace pc_test {

// Compared member by member, so an expected list must match to the nanosecond. The gate is 3 with
// the speaker on and 0 with it off, whatever the other bits of port 61h hold.
struct SpeakerEvent {
    uint64_t timeNs;
    uint8_t gate;
    uint16_t divisor;
    friend bool operator==(const SpeakerEvent&, const SpeakerEvent&) = default;
};

// Appends each report in the order it arrives and never clears a list, so a test sees everything
// since its start.
struct Recorder : pc::Observer {
    std::vector<std::pair<uint64_t, uint64_t>> refreshes;  // time, index
    std::vector<std::pair<uint64_t, uint64_t>> advances;   // from, to
    std::vector<SpeakerEvent> speaker;
    std::vector<std::pair<uint64_t, uint8_t>> modes;
    std::vector<uint16_t> keysTaken;
    std::string stdoutText;

    void onRefresh(uint64_t t, uint64_t index) override { refreshes.emplace_back(t, index); }
    void onAdvance(uint64_t from, uint64_t to) override { advances.emplace_back(from, to); }
    void onSpeaker(uint64_t t, uint8_t gate, uint16_t divisor) override { speaker.push_back({t, gate, divisor}); }
    void onModeSet(uint64_t t, uint8_t mode) override { modes.emplace_back(t, mode); }
    void onKeyTaken(uint64_t, uint16_t key) override { keysTaken.push_back(key); }
    void onStdout(uint64_t, uint8_t c) override { stdoutText.push_back(static_cast<char>(c)); }
};

struct PcModelTest : ::testing::Test {
    pc::PcModel pc;
    Recorder recorder;
    // Attached before the test body runs. A further model that a test creates itself has no link
    // to this recorder.
    PcModelTest() { pc.setObserver(&recorder); }
};

}  // namespace pc_test
