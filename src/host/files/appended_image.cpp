/*
 * Reads and writes a program file that carries an intro image at its end. The layout is the
 * player's bytes, the image's bytes and a fixed-size trailer holding a start magic, the image
 * size, a CRC-32 and an end magic. Reading goes backwards from the end of the file in inspect,
 * which tells a plain file from a damaged one. appendImage uses the same inspection to learn where
 * the player's own bytes stop, then writes player, image and new trailer to an output that it
 * commits last.
 */
#include "host/files/appended_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/files/atomic_output.h"
#include "image/image_file.h"

namespace host {

namespace {

// Both magics are exactly eight bytes without a terminating zero, so they are compared and copied
// by length, not as strings.
constexpr char kStartMagic[8] = {'I', 'N', 'T', 'R', 'O', 'I', 'M', 'G'};
constexpr char kEndMagic[8] = {'I', 'N', 'T', 'R', 'O', 'E', 'N', 'D'};

[[noreturn]] void fail(const std::string& name, const std::string& why) {
    throw intro::ImageFileError(name + ": " + why);
}

uint32_t le32(const uint8_t* p) {
    // Built byte by byte, so the result does not depend on the machine's byte order: 01 02 00 00
    // gives 513. Each byte is widened before the shift, which keeps the top byte out of the sign
    // bit of an int.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A file opened for reading, closed on every way out.
struct ReadFile {
    int fd;
    // A failed open throws nothing here. It leaves `fd` negative, and inspect turns that into the
    // error.
    explicit ReadFile(const std::filesystem::path& path)
        : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadFile() {
        if (fd >= 0) ::close(fd);
    }
    // Two copies would close the same descriptor twice.
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
};

// Fails, naming the file and the error in errno.
[[noreturn]] void cannotRead(const std::string& name) {
    fail(name, std::string("cannot be read (") + std::strerror(errno) + ")");
}

// Fails (naming the file) unless all `count` bytes are read.
void readAt(int fd, uint8_t* out, size_t count, uint64_t offset, const std::string& name) {
    size_t done = 0;
    while (done < count) {
        // pread may return fewer bytes than asked for, hence the loop. It takes its own offset, so
        // reading the trailer first does not disturb later reads.
        const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Reaching the end of the file sets no errno, so cannotRead needs one supplied.
        if (n == 0) errno = EIO;  // shorter than it was a moment ago
        if (n <= 0) cannotRead(name);
        done += static_cast<size_t>(n);
    }
}

struct Found {
    uint64_t playerSize;  // bytes before the image (the whole file when none)
    mode_t mode;          // the file's permission bits
    std::optional<intro::IntroImage> image;
};

// `name` is how messages call the file.
Found inspect(const ReadFile& file, const std::string& name) {
    if (file.fd < 0) cannotRead(name);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) cannotRead(name);
    // For a pipe or a device st_size does not measure the contents, and everything below counts
    // back from it.
    if (!S_ISREG(st.st_mode)) fail(name, "is not a regular file");
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const mode_t mode = st.st_mode & 07777;
    // Too short to hold a trailer, so it counts as a file without an image. This also keeps the
    // unsigned subtraction below from wrapping around.
    if (size < kTrailerSize) return {size, mode, std::nullopt};

    std::array<uint8_t, kTrailerSize> trailer{};
    readAt(file.fd, trailer.data(), kTrailerSize, size - kTrailerSize, name);
    const bool startOk = std::memcmp(trailer.data(), kStartMagic, 8) == 0;
    const bool endOk = std::memcmp(trailer.data() + 16, kEndMagic, 8) == 0;
    // Only when both magics are missing is the file taken as plain. One match out of two means a
    // trailer was there and is damaged, which is an error and not "no image".
    if (!startOk && !endOk) return {size, mode, std::nullopt};

    const std::string damaged = "damaged appended image: ";
    if (!startOk) fail(name, damaged + "the trailer's start magic is wrong");
    if (!endOk) fail(name, damaged + "the trailer's end magic is wrong");
    const uint32_t imageSize = le32(trailer.data() + 8);
    // The size must match exactly, so a damaged field cannot decide how much memory is allocated
    // below.
    if (imageSize != intro::kImageFileSize)
        fail(name, damaged + "its size is " + std::to_string(imageSize) + " bytes, an image has " +
                       std::to_string(intro::kImageFileSize));
    // Compared with what is left after the trailer, so the subtraction for `imageStart` cannot go
    // below zero.
    if (imageSize > size - kTrailerSize)
        fail(name, damaged + "its size of " + std::to_string(imageSize) +
                       " bytes is more than the file holds");
    const uint64_t imageStart = size - kTrailerSize - imageSize;
    std::vector<uint8_t> bytes(imageSize);
    readAt(file.fd, bytes.data(), bytes.size(), imageStart, name);
    const uint32_t stored = le32(trailer.data() + 12);
    const uint32_t actual = crc32(bytes);
    if (stored != actual) {
        char detail[80];
        std::snprintf(detail, sizeof detail, "its checksum is %08x, the image's bytes give %08x",
                      stored, actual);
        fail(name, damaged + detail);
    }
    // The image starts where the player ends, so its offset is also the player's size.
    return {imageStart, mode, intro::imageFromBytes(bytes, name)};
}

}  // namespace

uint32_t crc32(std::span<const uint8_t> bytes) {
    // This call gives zlib's starting value, which is also the result for an empty span. The
    // leading :: selects zlib's function and not this one.
    uLong c = ::crc32(0L, Z_NULL, 0);
    for (size_t at = 0; at < bytes.size();) {
        // zlib takes the length as a 32-bit uInt, so longer input is fed in pieces and the
        // checksum is carried from one to the next.
        const auto n = static_cast<uInt>(std::min<size_t>(bytes.size() - at, UINT32_MAX));
        c = ::crc32(c, bytes.data() + at, n);
        at += n;
    }
    return static_cast<uint32_t>(c);
}

std::optional<intro::IntroImage> findAppendedImage(const std::filesystem::path& path) {
    return inspect(ReadFile(path), path.string()).image;
}

std::optional<intro::IntroImage> findOwnAppendedImage() {
    // Read through the kernel's link, which holds even when the file was
    // moved; named by the program's own path.
    constexpr const char* kSelf = "/proc/self/exe";
    // With an error code read_symlink does not throw. A failure costs only the path in the
    // messages, because the file itself is opened through kSelf.
    std::error_code ec;
    const std::filesystem::path own = std::filesystem::read_symlink(kSelf, ec);
    return inspect(ReadFile(kSelf), ec ? std::string("the program file") : own.string()).image;
}

void appendImage(const std::filesystem::path& player, const intro::IntroImage& image,
                 const std::filesystem::path& output) {
    // A player that is itself standalone gives up its image for the new one.
    // The file inspected is the file copied: it is opened once.
    const std::string playerName = player.string();
    const ReadFile in(player);
    // Throws on a damaged trailer before the output is opened. Such a player is refused, not
    // copied with its broken image.
    const Found found = inspect(in, playerName);
    const uint64_t playerSize = found.playerSize;

    // The output keeps the player's permission bits except set-user-ID and set-group-ID: 04755
    // becomes 0755.
    AtomicOutput out(output, found.mode & ~static_cast<mode_t>(S_ISUID | S_ISGID));
    std::vector<uint8_t> buffer(1 << 16);
    for (uint64_t at = 0; at < playerSize;) {
        // Stops at the player's end, not at the file's end, which leaves out an older image and
        // its trailer. A player of 150,000 bytes is copied as 65,536, 65,536 and 18,928.
        const size_t chunk =
            static_cast<size_t>(std::min<uint64_t>(buffer.size(), playerSize - at));
        readAt(in.fd, buffer.data(), chunk, at, playerName);
        out.write(std::span<const uint8_t>(buffer.data(), chunk));
        at += chunk;
    }
    const std::vector<uint8_t> bytes = intro::imageToBytes(image);
    out.write(bytes);
    // The offsets 0, 8, 12 and 16 must stay the same as those inspect reads, or the new file would
    // be refused as damaged.
    std::array<uint8_t, kTrailerSize> trailer{};
    std::memcpy(trailer.data(), kStartMagic, 8);
    putLe32(trailer.data() + 8, static_cast<uint32_t>(bytes.size()));
    putLe32(trailer.data() + 12, crc32(bytes));
    std::memcpy(trailer.data() + 16, kEndMagic, 8);
    out.write(trailer);
    // Reached only when every read and write before it has succeeded, since a failed read throws.
    out.commit();
}

}  // namespace host
