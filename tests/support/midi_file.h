// Standard MIDI files made by the tests, event by event.
#pragma once

#include <cstdint>
#include <vector>

namespace test_midi {

// A small standard MIDI file, put together event by event.
class MidiFile {
   public:
    // Both values go into the header as given, with no check that `format` suits the number of
    // tracks added.
    MidiFile(uint16_t format, uint16_t division) : format_(format), division_(division) {}

    MidiFile& track() {
        tracks_.emplace_back();
        return *this;
    }
    // Call track() first, as the event goes to the last track. The delta is written seven bits a
    // byte, high part first, with the top bit set on each byte but the last: 200 gives 81 48, and
    // 0 still gives one byte, 00.
    MidiFile& event(uint32_t delta, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> vlq;
        vlq.push_back(static_cast<uint8_t>(delta & 0x7F));
        while (delta >>= 7) vlq.insert(vlq.begin(), static_cast<uint8_t>(0x80 | (delta & 0x7F)));
        auto& t = tracks_.back();
        t.insert(t.end(), vlq.begin(), vlq.end());
        t.insert(t.end(), bytes.begin(), bytes.end());
        return *this;
    }
    MidiFile& on(uint32_t delta, uint8_t key, uint8_t channel = 0) {
        return event(delta, {static_cast<uint8_t>(0x90 | channel), key, 100});
    }
    MidiFile& off(uint32_t delta, uint8_t key, uint8_t channel = 0) {
        return event(delta, {static_cast<uint8_t>(0x80 | channel), key, 0});
    }
    // The tempo takes 24 bits, high byte first: 500000 gives 07 A1 20. Higher bits are dropped.
    MidiFile& tempo(uint32_t delta, uint32_t micros) {
        return event(delta, {0xFF, 0x51, 3, static_cast<uint8_t>(micros >> 16),
                             static_cast<uint8_t>(micros >> 8), static_cast<uint8_t>(micros)});
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
        for (const uint16_t v : {format_, static_cast<uint16_t>(tracks_.size()), division_}) {
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
        }
        // Each track is copied so that the end-of-track event joins the copy; bytes() can be
        // called again, or more events added. The chunk length counts those four bytes too.
        for (auto t : tracks_) {
            t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
            const auto n = static_cast<uint32_t>(t.size());
            out.insert(out.end(), {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24),
                                   static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                                   static_cast<uint8_t>(n)});
            out.insert(out.end(), t.begin(), t.end());
        }
        return out;
    }

   private:
    uint16_t format_;
    uint16_t division_;
    std::vector<std::vector<uint8_t>> tracks_;
};

}  // namespace test_midi
