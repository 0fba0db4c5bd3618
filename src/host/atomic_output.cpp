/*
 * Collects output in a temporary file and renames it over the target on commit. fd_ carries the
 * state: it is open from construction on and -1 after a commit or a failure, and the writes and
 * commit() refuse to run then. The destructor deletes the temporary file if neither has happened.
 */
#include "host/atomic_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

AtomicOutput::AtomicOutput(std::filesystem::path target) : target_(std::move(target)) {
    std::filesystem::path dir = target_.parent_path();
    // A bare file name has an empty parent path. The temporary file must share the target's
    // directory because rename() cannot cross file systems.
    if (dir.empty()) dir = ".";
    const std::string pattern = (dir / ("." + target_.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the X's in place, so it needs a writable buffer ending in a zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) fail(errno);
    temp_ = name.data();
    // mkstemp makes the file private; an output gets the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, static_cast<mode_t>(0666 & ~mask));
}

AtomicOutput::~AtomicOutput() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

// Takes the error as a value because close and unlink may overwrite errno before the message is
// built.
void AtomicOutput::fail(int error) {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
        // Keeps the destructor from closing the same descriptor again.
        fd_ = -1;
    }
    throw OutputError(target_.string() + ": cannot be written (" + std::strerror(error) + ")");
}

void AtomicOutput::write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) throw OutputError(target_.string() + ": written after it was closed");
    size_t done = 0;
    // One call may take fewer bytes than asked, so the loop goes on from what was written; after
    // EINTR it repeats the same range.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<size_t>(n);
    }
}

void AtomicOutput::write(std::string_view text) {
    write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void AtomicOutput::writeAt(uint64_t offset, std::span<const uint8_t> bytes) {
    if (fd_ < 0) throw OutputError(target_.string() + ": written after it was closed");
    size_t done = 0;
    while (done < bytes.size()) {
        // pwrite leaves the file position alone, so a later write() still continues where the last
        // one stopped.
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<size_t>(n);
    }
}

void AtomicOutput::commit() {
    if (fd_ < 0) throw OutputError(target_.string() + ": written after it was closed");
    // close can report a write error that was held back, so it is checked before the rename puts
    // the file in the target's place.
    if (::close(fd_) != 0) {
        const int error = errno;
        fd_ = -1;
        ::unlink(temp_.c_str());
        throw OutputError(target_.string() + ": cannot be written (" + std::strerror(error) + ")");
    }
    fd_ = -1;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp_.c_str());
        throw OutputError(target_.string() + ": cannot be written (" + std::strerror(error) + ")");
    }
}

}  // namespace host
