// An output file written in pieces that appears under its name only when it
// is complete: the bytes go to a temporary file in the same directory, which
// commit() renames over the target. A file dropped before commit() (an error,
// a run cut short) leaves nothing behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host {

// An output that cannot be written; what() names the file and the reason.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AtomicOutput {
public:
    explicit AtomicOutput(std::filesystem::path target);  // throws OutputError
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    void write(std::span<const uint8_t> bytes);
    void write(std::string_view text);
    // Overwrites bytes already written (a header whose sizes are known last).
    void writeAt(uint64_t offset, std::span<const uint8_t> bytes);
    void commit();

    const std::filesystem::path& target() const { return target_; }

private:
    [[noreturn]] void fail(int error);

    std::filesystem::path target_;
    std::string temp_;
    int fd_ = -1;
};

}  // namespace host
