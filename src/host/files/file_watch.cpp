/*
 * Tells a caller that asks repeatedly when any of a set of files has been saved and then left
 * alone. watch() records the files, a stamp of each and, with inotify, a watch on each directory
 * that holds them. changed() then takes its news from readEvents() while fd_ is open and from
 * pollStamps() otherwise. News from either restarts the settling time kept in lastChangeNs_, and
 * the change is reported once that has run out.
 */
#include "host/files/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace fs = std::filesystem;

namespace {

// Everything a save can do to a file in its directory: written in place,
// written anew and renamed over, removed and made again.
constexpr uint32_t kEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_ATTRIB;

// A bare name gains a parent directory to watch, and two spellings of one directory compare equal:
// in /w, "a/../x" becomes "/w/x".
fs::path absoluteOf(const fs::path& file) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    return (ec ? file : absolute).lexically_normal();
}

}  // namespace

FileWatch::FileWatch(const std::vector<fs::path>& files, Method method) {
    if (method == Method::Inotify) fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watch(files);
}

FileWatch::~FileWatch() {
    if (fd_ >= 0) close(fd_);
}

void FileWatch::watch(const std::vector<fs::path>& files) {
    files_.clear();
    for (const fs::path& f : files) files_.push_back(absoluteOf(f));
    stamps_.clear();
    // Taken with inotify too: if a directory below refuses its watch, polling has these to compare
    // with.
    for (const fs::path& f : files_) stamps_.push_back(stampOf(f));
    if (fd_ < 0) return;
    for (const auto& [descriptor, directory] : directories_) inotify_rm_watch(fd_, descriptor);
    directories_.clear();
    names_.clear();
    for (const fs::path& f : files_) {
        const fs::path directory = f.parent_path();
        names_.insert({directory, f.filename().string()});
        bool watched = false;
        for (const auto& entry : directories_) watched = watched || entry.second == directory;
        if (watched) continue;
        const int descriptor = inotify_add_watch(fd_, directory.c_str(), kEvents);
        if (descriptor < 0) {
            // A directory that cannot be watched: fall back on polling all.
            close(fd_);
            fd_ = -1;
            directories_.clear();
            return;
        }
        directories_[descriptor] = directory;
    }
}

FileWatch::Stamp FileWatch::stampOf(const fs::path& file) {
    std::error_code ec;
    Stamp s;
    s.modified = fs::last_write_time(file, ec);
    // A missing file gives the default stamp, so one that stays missing is no change, while its
    // removal or return is.
    if (ec) return {};
    s.size = fs::file_size(file, ec);
    s.exists = !ec;
    return s;
}

bool FileWatch::readEvents() {
    bool relevant = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got <= 0) break;  // EAGAIN: nothing more waiting
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Events were lost, any of them ours: the overflow comes with no
            // watch (its wd is -1), so it is looked at first.
            if (event->mask & IN_Q_OVERFLOW) relevant = true;
            // Events still queued from a watch since removed find no entry here and are skipped.
            const auto directory = directories_.find(event->wd);
            if (directory == directories_.end()) continue;
            if (event->len > 0 && names_.count({directory->second, std::string(event->name)}) > 0)
                relevant = true;
        }
    }
    return relevant;
}

bool FileWatch::pollStamps(uint64_t nowNs) {
    if (nowNs < nextPollNs_) return false;
    nextPollNs_ = nowNs + kPollNs;
    bool different = false;
    for (size_t i = 0; i < files_.size(); ++i) {
        const Stamp now = stampOf(files_[i]);
        if (!(now == stamps_[i])) {
            stamps_[i] = now;
            different = true;
        }
    }
    return different;
}

bool FileWatch::changed(uint64_t nowNs) {
    // A save seen at 1,000 ms and another at 1,060 ms give one true, at the first call from 1,160
    // ms on.
    if (fd_ >= 0 ? readEvents() : pollStamps(nowNs)) lastChangeNs_ = nowNs;
    if (!lastChangeNs_ || nowNs - *lastChangeNs_ < kSettleNs) return false;
    lastChangeNs_.reset();
    return true;
}

}  // namespace host
