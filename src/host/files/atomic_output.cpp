#include "host/files/atomic_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;  // as the kernel allows (ELOOP beyond)

[[noreturn]] void refuse(const fs::path& path, const std::string& why) {
    throw OutputError(path.string() + ": " + why);
}

std::string reason(int error) {
    return std::string("cannot be written (") + std::strerror(error) + ")";
}

fs::path directoryOf(const fs::path& file) {
    const fs::path dir = file.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

// The directory a temporary file (and a new file) is made in.
void requireWritableDirectory(const fs::path& shown, const fs::path& real) {
    const fs::path dir = directoryOf(real);
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        refuse(shown, "cannot be written (no directory " + dir.string() + ")");
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        refuse(shown, "cannot be written (directory " + dir.string() +
                          " is not writable: " + std::strerror(errno) + ")");
}

// Where a path that names nothing yet leads: through any links that point
// at nothing, to the name the file is made under.
fs::path followDanglingLinks(const fs::path& shown) {
    fs::path at = shown;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        if (hops == kMaxLinkHops) refuse(shown, reason(ELOOP));
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(at.c_str(), target.data(), PATH_MAX);
        if (n < 0) refuse(shown, reason(errno));
        const fs::path next(std::string(target.data(), static_cast<size_t>(n)));
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
}

mode_t usualMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// ".NAME.XXXXXX" beside the file, the name shortened (at a character's
// start) when the whole would pass the file system's limit on names.
std::string temporaryPattern(const fs::path& real) {
    const fs::path dir = directoryOf(real);
    std::string name = real.filename().string();
    long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    if (limit <= 0) limit = NAME_MAX;
    constexpr size_t kAdded = 8;  // the dot in front and ".XXXXXX"
    const size_t room =
        static_cast<size_t>(limit) > kAdded ? static_cast<size_t>(limit) - kAdded : 1;
    if (name.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return (real.parent_path() / ("." + name + ".XXXXXX")).string();
}

int connectSocket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (name.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void syncDirectory(const fs::path& file) {
    const int fd = ::open(directoryOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // some file systems cannot, and the rename stands regardless
    ::close(fd);
}

bool writeAll(int fd, const uint8_t* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A stream left non-blocking by whoever passed it: wait for room.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool isStandardOutput(const fs::path& path) { return path == "-"; }

OutputPlace locateOutput(const fs::path& path) {
    OutputPlace place;
    if (isStandardOutput(path)) {
        place.kind = OutputPlace::Kind::StandardOutput;
        place.real = path;
        if (::fstat(STDOUT_FILENO, &place.status) != 0) refuse("standard output", reason(errno));
        return place;
    }
    if (path.empty()) throw OutputError("an empty path names no output file");
    if (::stat(path.c_str(), &place.status) == 0) {
        if (S_ISDIR(place.status.st_mode)) refuse(path, "is a directory");
        if (!S_ISREG(place.status.st_mode)) {
            place.kind = OutputPlace::Kind::InPlace;
            place.real = path;
            return place;
        }
        place.kind = OutputPlace::Kind::RegularFile;
        char* real = ::realpath(path.c_str(), nullptr);
        place.real = real ? fs::path(real) : path;
        std::free(real);
        requireWritableDirectory(path, place.real);
        // A file its owner made read-only is not for this program to replace.
        if (::access(place.real.c_str(), W_OK) != 0) refuse(path, reason(errno));
        return place;
    }
    if (errno != ENOENT) refuse(path, reason(errno));
    if (path.filename().empty()) refuse(path, "is not a file name (it ends in /)");
    place.kind = OutputPlace::Kind::NewFile;
    place.real = followDanglingLinks(path);
    requireWritableDirectory(path, place.real);
    return place;
}

AtomicOutput::AtomicOutput(fs::path target, std::optional<mode_t> mode)
    : target_(std::move(target)), place_(locateOutput(target_)) {
    using Kind = OutputPlace::Kind;
    switch (place_.kind) {
        case Kind::StandardOutput:
            fd_ = STDOUT_FILENO;
            return;
        case Kind::InPlace:
            fd_ = S_ISSOCK(place_.status.st_mode)
                      ? connectSocket(target_)
                      : ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0) fail(errno);
            return;
        case Kind::RegularFile:
            mode_ = mode.value_or(place_.status.st_mode & 07777);
            keepOwner_ = place_.status.st_uid != ::geteuid() || place_.status.st_gid != ::getegid();
            rewriteLinked_ = place_.status.st_nlink > 1;
            break;
        case Kind::NewFile:
            mode_ = mode.value_or(usualMode());
            break;
    }
    if (openUnnamed()) return;
    std::string name = temporaryPattern(place_.real);
    // No signal between making the temporary and registering it.
    const SignalsHeld held;
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) fail(errno);
    temporary_.hold(name);
}

// An unnamed file in the target's directory (the same file system, as the
// rename at commit needs), where the file system makes them and /proc
// gives the path it is named through; false elsewhere (the named
// temporary of before then serves).
bool AtomicOutput::openUnnamed() {
    if (::access("/proc/self/fd", X_OK) != 0) return false;
    fd_ = ::open(directoryOf(place_.real).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    unnamed_ = "/proc/self/fd/" + std::to_string(fd_);
    return true;
}

// Links the unnamed temporary under a name of its own beside the target,
// from where commit puts it in place as it does any temporary.
void AtomicOutput::giveName() {
    const std::string pattern = temporaryPattern(place_.real);
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const SignalsHeld held;  // no signal between the name and its registration
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = pattern;
        for (size_t i = name.size() - 6; i < name.size(); ++i)
            name[i] = kLetters[random() % (sizeof kLetters - 1)];
        if (::linkat(AT_FDCWD, unnamed_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_.hold(name);
            unnamed_.clear();
            return;
        }
        if (errno != EEXIST) fail(errno);
    }
    fail(EEXIST);
}

AtomicOutput::~AtomicOutput() {
    if (!committed_) closeQuietly();
}

bool AtomicOutput::inPlace() const {
    return place_.kind == OutputPlace::Kind::InPlace ||
           place_.kind == OutputPlace::Kind::StandardOutput;
}

void AtomicOutput::closeQuietly() {
    if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);  // an unnamed file goes with it
    fd_ = -1;
    unnamed_.clear();
    if (!temporary_.path().empty()) {
        ::unlink(temporary_.path().c_str());
        temporary_.release();
    }
}

void AtomicOutput::fail(int error) {
    closeQuietly();
    refuse(target_, reason(error));
}

void AtomicOutput::write(std::span<const uint8_t> bytes) {
    if (fd_ < 0 || staged_) throw OutputError(target_.string() + ": written after it was closed");
    if (!writeAll(fd_, bytes.data(), bytes.size())) fail(errno);
}

void AtomicOutput::write(std::string_view text) {
    write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool AtomicOutput::writeAt(uint64_t offset, std::span<const uint8_t> bytes) {
    if (fd_ < 0 || staged_) throw OutputError(target_.string() + ": written after it was closed");
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == ESPIPE && inPlace() && done == 0) return false;
        if (n < 0) fail(errno);
        done += static_cast<size_t>(n);
    }
    return true;
}

void AtomicOutput::stage() {
    if (staged_ || committed_) return;
    if (fd_ < 0) throw OutputError(target_.string() + ": written after it was closed");
    if (inPlace()) {
        const int fd = fd_;
        fd_ = -1;
        if (fd != STDOUT_FILENO && ::close(fd) != 0) fail(errno);
        staged_ = true;
        return;
    }
    mode_t mode = mode_;
    if (keepOwner_ && ::fchown(fd_, place_.status.st_uid, place_.status.st_gid) != 0)
        mode &= static_cast<mode_t>(~(S_ISUID | S_ISGID));  // set-id bits only for their owner
    if (::fchmod(fd_, mode) != 0) fail(errno);
    if (!unnamed_.empty()) giveName();
    // Synced at commit, with the outputs committed together (see syncStaged).
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    staged_ = true;
}

void AtomicOutput::commit() {
    AtomicOutput* self = this;
    commitTogether(std::span<AtomicOutput* const>(&self, 1));
}

namespace {

// One output put in place, and how to take it back.
struct Placed {
    AtomicOutput* output;
    std::string temporary;
    fs::path real;
    enum class Undo { SwapBack, MoveBack, None } undo;
};

// Puts a temporary over its target: exchanged with the file there (whose
// old bytes then stand under the temporary name until all are done), or
// moved to a name nothing holds. Returns 0 or the error.
int putInPlace(const std::string& temporary, const fs::path& real, Placed::Undo& undo) {
    // Another program may create or remove a file at the target between
    // the two calls (two builds writing the same output): then the other
    // call is tried again, so that the last to finish wins, as with a
    // plain rename. A few turns at most: the target cannot be held for ever.
    int error = 0;
    // One try with these flags: true when it put the temporary in place.
    const auto tried = [&](unsigned flags, Placed::Undo how) {
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, real.c_str(), flags) == 0) {
            undo = how;
            return true;
        }
        error = errno;
        return false;
    };
    for (int turn = 0; turn < 4; ++turn) {
        // What was checked before the work may have changed since; an
        // exchange would take a directory that now stands there for the
        // old file.
        struct stat now {};
        if (::lstat(real.c_str(), &now) == 0 && S_ISDIR(now.st_mode)) return EISDIR;
        if (tried(RENAME_EXCHANGE, Placed::Undo::SwapBack)) return 0;
        if (error != ENOENT) break;
        // Nothing stands at the target.
        if (tried(RENAME_NOREPLACE, Placed::Undo::MoveBack)) return 0;
        if (error != EEXIST) break;
    }
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return error;
    // A file system that has neither: a plain rename, which cannot be taken
    // back when it replaced a file.
    struct stat st {};
    const bool existed = ::lstat(real.c_str(), &st) == 0;
    if (std::rename(temporary.c_str(), real.c_str()) != 0) return errno;
    undo = existed ? Placed::Undo::None : Placed::Undo::MoveBack;
    return 0;
}

void takeBack(const Placed& p) {
    if (p.undo == Placed::Undo::SwapBack)
        ::renameat2(AT_FDCWD, p.temporary.c_str(), AT_FDCWD, p.real.c_str(), RENAME_EXCHANGE);
    else if (p.undo == Placed::Undo::MoveBack)
        std::rename(p.real.c_str(), p.temporary.c_str());
}

// A file with other names keeps its inode: its new bytes are copied over
// the old, after the room for them is reserved, so that a full disk is
// found before the old bytes are touched. Returns 0 or the error.
int rewriteInPlace(const std::string& temporary, const fs::path& real) {
    struct Fd {
        int fd;
        ~Fd() {
            if (fd >= 0) ::close(fd);
        }
    };
    const Fd in{::open(temporary.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) return errno;
    Fd out{::open(real.c_str(), O_WRONLY | O_CLOEXEC)};
    struct stat st {};
    if (out.fd < 0 || ::fstat(in.fd, &st) != 0) return errno;
    if (::fallocate(out.fd, FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0 && errno != EOPNOTSUPP)
        return errno;
    std::vector<uint8_t> buffer(1 << 16);
    for (off_t at = 0; at < st.st_size;) {
        const ssize_t n = ::pread(in.fd, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        if (!writeAll(out.fd, buffer.data(), static_cast<size_t>(n))) return errno;
        at += n;
    }
    if (::ftruncate(out.fd, st.st_size) != 0 || ::fsync(out.fd) != 0) return errno;
    const int fd = out.fd;
    out.fd = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

// Up to this many staged files are synced one by one; more (a screenshot of
// every refresh) with one sync of each file system they are on, which costs
// about as much as one file's.
constexpr size_t kSyncedOneByOne = 16;

// Puts the bytes of the staged temporaries on disk. Returns 0, or the error
// and (through `failed`) the index of an output it concerns.
int syncStaged(const std::vector<std::string>& temporaries, size_t& failed) {
    if (temporaries.size() <= kSyncedOneByOne) {
        for (size_t i = 0; i < temporaries.size(); ++i) {
            const int fd = ::open(temporaries[i].c_str(), O_RDONLY | O_CLOEXEC);
            const int error = fd < 0 || (::fsync(fd) != 0 && errno != EINVAL) ? errno : 0;
            if (fd >= 0) ::close(fd);
            if (error) return failed = i, error;
        }
        return 0;
    }
    std::set<dev_t> synced;
    for (size_t i = 0; i < temporaries.size(); ++i) {
        struct stat st {};
        if (::stat(temporaries[i].c_str(), &st) != 0) return failed = i, errno;
        if (!synced.insert(st.st_dev).second) continue;
        const int fd = ::open(temporaries[i].c_str(), O_RDONLY | O_CLOEXEC);
        const int error = fd < 0 || ::syncfs(fd) != 0 ? errno : 0;
        if (fd >= 0) ::close(fd);
        if (error) return failed = i, error;
    }
    return 0;
}

}  // namespace

void commitTogether(std::span<AtomicOutput* const> outputs) {
    // Every byte on disk first: a full disk or a failing device ends it here,
    // before any file is touched.
    for (AtomicOutput* o : outputs) o->stage();
    {
        std::vector<std::string> temporaries;
        std::vector<AtomicOutput*> owners;
        for (AtomicOutput* o : outputs)
            if (!o->committed_ && !o->temporary_.path().empty()) {
                temporaries.push_back(o->temporary_.path());
                owners.push_back(o);
            }
        size_t failed = 0;
        if (const int error = syncStaged(temporaries, failed)) {
            owners[failed]->closeQuietly();
            refuse(owners[failed]->target_, reason(error));
        }
    }

    const SignalsHeld held;
    std::vector<Placed> placed;
    const auto fail = [&](AtomicOutput* o, int error) {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) takeBack(*it);
        refuse(o->target_, reason(error));
    };
    for (AtomicOutput* o : outputs) {
        if (o->committed_ || o->inPlace() || o->rewriteLinked_) continue;
        Placed::Undo undo = Placed::Undo::None;
        if (const int error = putInPlace(o->temporary_.path(), o->place_.real, undo))
            fail(o, error);
        placed.push_back({o, o->temporary_.path(), o->place_.real, undo});
    }
    // Last, as they alone cannot be taken back once begun.
    for (AtomicOutput* o : outputs) {
        if (o->committed_ || !o->rewriteLinked_) continue;
        if (const int error = rewriteInPlace(o->temporary_.path(), o->place_.real)) fail(o, error);
        ::unlink(o->temporary_.path().c_str());
        o->temporary_.release();
        o->committed_ = true;
    }
    std::set<fs::path> directories;
    for (const Placed& p : placed) {
        // An exchange left the replaced bytes under the temporary name.
        if (p.undo == Placed::Undo::SwapBack) ::unlink(p.temporary.c_str());
        p.output->temporary_.release();
        p.output->committed_ = true;
        directories.insert(directoryOf(p.real));
    }
    // The new names on disk too, once for each directory.
    for (const fs::path& dir : directories) syncDirectory(dir / ".");
    for (AtomicOutput* o : outputs) o->committed_ = true;
}

void writeOutputFile(const fs::path& path, std::span<const uint8_t> bytes,
                     std::optional<mode_t> mode) {
    AtomicOutput out(path, mode);
    out.write(bytes);
    out.commit();
}

}  // namespace host
