// Every file the tools write goes through here, handled as careful tools
// handle files:
//
// - A regular file, or a symbolic link to one, is replaced atomically: the
//   bytes go to a temporary file beside the file's real location (the link
//   resolved), which is flushed to disk and renamed over it on commit.
//   Where the file system has unnamed files (O_TMPFILE), the temporary has
//   no name until its bytes are complete (stage), so that a process killed
//   outright (SIGKILL, a power cut) while it writes leaves nothing. The
//   file keeps its permission bits (and, where this process may set them,
//   its owner). A file with other hard links is rewritten in place at
//   commit instead, so every name keeps showing it.
// - A path where nothing stands yet becomes a new regular file the same way,
//   with the usual mode (0666 less the umask).
// - Anything else (a character or block device, a FIFO, a socket) is written
//   in place as the bytes come, and so is "-", standard output. A write that
//   fails there is an error like any other.
// - An output dropped before commit (an error, a run cut short, a signal,
//   see output_cleanup.h) leaves nothing behind: the file at its path keeps
//   what it held.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/files/output_cleanup.h"

namespace host {

// An output that cannot be written; what() names the file and the reason.
class OutputError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
};

// "-": standard output, for an output that is a stream.
bool isStandardOutput(const std::filesystem::path& path);

// What stands at an output's path, found before any work.
struct OutputPlace {
    enum class Kind {
        NewFile,         // nothing yet: a regular file is made at `real`
        RegularFile,     // a regular file at `real`, replaced
        InPlace,         // a device, FIFO or socket, written as it is
        StandardOutput,  // "-"
    };
    Kind kind = Kind::NewFile;
    std::filesystem::path real;  // the path with its links resolved
    struct stat status {};       // of what stands there (not for NewFile)
};

// Throws OutputError for a path no output can take: empty, a directory, in a
// directory that does not exist or cannot be written, a loop of links.
OutputPlace locateOutput(const std::filesystem::path& path);

class AtomicOutput {
   public:
    // Opens the output (throws OutputError). `mode` sets the permission bits
    // of the file made, in place of the usual ones or those it replaces.
    explicit AtomicOutput(std::filesystem::path target, std::optional<mode_t> mode = std::nullopt);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    void write(std::span<const uint8_t> bytes);
    void write(std::string_view text);
    // Overwrites bytes already written (a header whose sizes are known
    // last). Returns false, and writes nothing, on a stream that cannot seek.
    bool writeAt(uint64_t offset, std::span<const uint8_t> bytes);
    // The bytes are complete: a file's handle is closed (commit puts them on
    // disk, with those of the outputs committed together, then renames it).
    // Throws OutputError.
    void stage();
    // Puts the output in place (stages it first). Throws OutputError; the
    // file at the path then keeps what it held.
    void commit();

    const std::filesystem::path& target() const { return target_; }
    // The temporary file the bytes are staged in until commit (none when
    // they are written in place): a path that opens it, /proc/self/fd/N for
    // an unnamed one, its name once it has one (from stage on).
    const std::string& stagedPath() const {
        return unnamed_.empty() ? temporary_.path() : unnamed_;
    }
    // Written as the bytes come (a device, FIFO, socket, standard output).
    bool inPlace() const;

   private:
    friend void commitTogether(std::span<AtomicOutput* const> outputs);
    [[noreturn]] void fail(int error);
    void closeQuietly();
    bool openUnnamed();
    void giveName();

    std::filesystem::path target_;  // as the user named it, for messages
    OutputPlace place_;
    mode_t mode_ = 0644;
    bool keepOwner_ = false;      // replacing a file: give the new one its owner
    bool rewriteLinked_ = false;  // a file with other hard links: rewritten in place
    TemporaryName temporary_;
    std::string unnamed_;  // /proc/self/fd/N of an unnamed temporary, until it is named
    int fd_ = -1;
    bool staged_ = false;
    bool committed_ = false;
};

// Commits every output, or none: when one cannot be put in place, those put
// in place before it get their old bytes back and every temporary goes.
// Outputs written in place have had their bytes already; they are closed.
void commitTogether(std::span<AtomicOutput* const> outputs);

// A whole output at once.
void writeOutputFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     std::optional<mode_t> mode = std::nullopt);

}  // namespace host
