// Files the tools read, read whole but never without a bound: an input
// larger than its kind can hold (a device that never ends, a file far too
// big) is refused before it can take the memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// An input that cannot be used: what() is "PATH: REASON", one line.
class InputFileError : public std::runtime_error {
   public:
    InputFileError(std::string path, std::string reason);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

   private:
    std::string path_;
    std::string reason_;
};

// The bytes of the file at `path`, at most `limit` of them. `what` names the
// kind of input for the message ("a script"). Throws InputFileError for an
// empty path, a directory, a file that cannot be opened or read, and one
// larger than the limit. A FIFO is read as it comes, as `cat` reads it.
std::vector<uint8_t> readInputFile(const std::filesystem::path& path, uint64_t limit,
                                   std::string_view what);

// A size for people: "1 MiB", "64 KiB", "128,538 bytes".
std::string sizeText(uint64_t bytes);

}  // namespace host
