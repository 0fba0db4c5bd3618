// The --events file: one JSON object a line, {"t": seconds, "type": ...},
// in the order things happened on the emulated timeline.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/files/atomic_output.h"

namespace host {

// Emulated nanoseconds as seconds with all nine decimals: exact, no rounding.
std::string secondsText(uint64_t timeNs);

class EventLog {
public:
    explicit EventLog(const std::filesystem::path& path);  // throws OutputError
    void mode(uint64_t timeNs, uint8_t mode);
    void speaker(uint64_t timeNs, uint8_t gate, uint16_t divisor);
    void key(uint64_t timeNs);
    void end(uint64_t timeNs, uint8_t code);
    // The run was stopped before the intro ended it (--until, the window closed).
    void stop(uint64_t timeNs);
    // Writes what is left: the log is complete, to be put in place with the
    // run's other outputs (output().commit() when it is the only one).
    void finish();
    AtomicOutput& output() { return out_; }

   private:
    void line(uint64_t timeNs, const std::string& rest);

    AtomicOutput out_;
    std::string buffer_;
};

}  // namespace host
