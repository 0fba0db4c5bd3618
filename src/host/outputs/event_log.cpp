/*
 * Builds each event as a line of JSON text in a buffer and passes the buffer on in large pieces.
 * The event methods differ only in the fields they supply; line adds the time and does the
 * buffering. finish has to come last, as it writes the remainder and stages the output.
 */
#include "host/outputs/event_log.h"

#include <cstdio>

namespace host {

namespace {
constexpr size_t kFlushBytes = 64 * 1024;
}

std::string secondsText(uint64_t timeNs) {
    char text[40];
    // Whole-number division loses no digit: 1500000042 ns gives "1.500000042", the remainder
    // padded with zeros to nine places.
    std::snprintf(text, sizeof text, "%llu.%09llu", static_cast<unsigned long long>(timeNs / 1'000'000'000),
                  static_cast<unsigned long long>(timeNs % 1'000'000'000));
    return text;
}

EventLog::EventLog(const std::filesystem::path& path) : out_(path) {}

void EventLog::line(uint64_t timeNs, const std::string& rest) {
    buffer_ += "{\"t\": " + secondsText(timeNs) + ", " + rest + "}\n";
    if (buffer_.size() >= kFlushBytes) {
        out_.write(buffer_);
        buffer_.clear();
    }
}

void EventLog::mode(uint64_t timeNs, uint8_t mode) {
    line(timeNs, "\"type\": \"mode\", \"mode\": " + std::to_string(mode));
}

void EventLog::speaker(uint64_t timeNs, uint8_t gate, uint16_t divisor) {
    line(timeNs, "\"type\": \"speaker\", \"gate\": " + std::to_string(gate & 3) +
                     ", \"divisor\": " + std::to_string(divisor));
}

void EventLog::key(uint64_t timeNs) { line(timeNs, "\"type\": \"key\""); }

void EventLog::end(uint64_t timeNs, uint8_t code) {
    line(timeNs, "\"type\": \"end\", \"code\": " + std::to_string(code));
}

void EventLog::stop(uint64_t timeNs) { line(timeNs, "\"type\": \"stop\""); }

void EventLog::finish() {
    out_.write(buffer_);
    buffer_.clear();
    out_.stage();
}

}  // namespace host
