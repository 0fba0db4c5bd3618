/*
 * Reads a whole file into memory under a byte limit and turns each failure it detects into an
 * InputFileError. The descriptor is opened once and questioned with fstat, so the type and size
 * checks concern the same file the loop then reads. A regular file over the limit is refused from
 * its reported size; anything else is refused once the loop has one byte too many.
 */
#include "host/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

// Closed on every way out.
struct ReadFd {
    // Negative when open failed; the destructor then has nothing to close.
    int fd;
    ~ReadFd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string cannotRead(int error) {
    return std::string("cannot be read (") + std::strerror(error) + ")";
}

}  // namespace

// The base is built first, from copies of both strings; only then are they moved into the members.
InputFileError::InputFileError(std::string path, std::string reason)
    : std::runtime_error(path.empty() ? reason : path + ": " + reason),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

// A unit is used only when it divides the size exactly: 65536 gives "64 KiB", but 1536 gives
// "1,536 bytes".
std::string sizeText(uint64_t bytes) {
    for (const auto& [unit, size] : {std::pair{"GiB", uint64_t{1} << 30},
                                     {"MiB", uint64_t{1} << 20},
                                     {"KiB", uint64_t{1} << 10}}) {
        if (bytes >= size && bytes % size == 0) return std::to_string(bytes / size) + " " + unit;
    }
    std::string digits = std::to_string(bytes);
    // Commas go in from the right, so earlier positions stay valid: 1234567 becomes 1234,567, then
    // 1,234,567.
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits + (bytes == 1 ? " byte" : " bytes");
}

std::vector<uint8_t> readInputFile(const std::filesystem::path& path, uint64_t limit,
                                   std::string_view what) {
    if (path.empty()) throw InputFileError("", "an empty path names no file");
    const ReadFd in{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
    if (in.fd < 0) throw InputFileError(path.string(), cannotRead(errno));
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) throw InputFileError(path.string(), cannotRead(errno));
    if (S_ISDIR(st.st_mode)) throw InputFileError(path.string(), "is a directory, not a file");
    const auto tooLarge = [&] {
        return InputFileError(path.string(), "is larger than " + sizeText(limit) + ", the most " +
                                                 std::string(what) + " may be");
    };
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit) throw tooLarge();

    // Read one byte past the limit, so that a stream with more is told apart.
    std::vector<uint8_t> bytes;
    const uint64_t most = limit + 1;
    size_t chunk = 1 << 16;
    if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
    for (;;) {
        const size_t at = bytes.size();
        // With a limit of 10, a 10-byte file gives 10 bytes, then a request for 1 that meets the
        // end; an 11-byte stream fills all 11 and is refused below.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk, most - at));
        if (want == 0) break;
        bytes.resize(at + want);
        const ssize_t n = ::read(in.fd, bytes.data() + at, want);
        if (n < 0 && errno == EINTR) {
            // Drops the room made for the interrupted read, which would otherwise count as zero
            // bytes of data.
            bytes.resize(at);
            continue;
        }
        if (n < 0) throw InputFileError(path.string(), cannotRead(errno));
        bytes.resize(at + static_cast<size_t>(n));
        if (n == 0) break;
        chunk = std::min<size_t>(chunk * 2, 1 << 24);
    }
    if (bytes.size() > limit) throw tooLarge();
    return bytes;
}

}  // namespace host
