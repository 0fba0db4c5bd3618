// Watches a few files for an author's saves: inotify on the directories that
// hold them (so that a save that writes a new file and renames it over the
// old one counts too), or, where inotify is missing, their modification
// times read every 250 ms. A burst of saves (an editor's several writes, a
// tool that writes one file after another) is one change, reported once the
// files have been left alone for a moment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host {

class FileWatch {
   public:
    enum class Method { Inotify, Poll };
    // How long the files must be left alone after a change.
    static constexpr uint64_t kSettleNs = 100'000'000;
    // How often modification times are read when polling.
    static constexpr uint64_t kPollNs = 250'000'000;

    // Inotify unless it cannot be had (then polling).
    explicit FileWatch(const std::vector<std::filesystem::path>& files,
                       Method method = Method::Inotify);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches these files from now on instead (a manifest that names others).
    void watch(const std::vector<std::filesystem::path>& files);

    // Whether the files have changed since the last change reported and been
    // left alone for kSettleNs since; `nowNs` is the caller's steady clock.
    // Never blocks.
    bool changed(uint64_t nowNs);

    Method method() const { return fd_ >= 0 ? Method::Inotify : Method::Poll; }

   private:
    struct Stamp {
        bool exists = false;
        std::filesystem::file_time_type modified{};
        uintmax_t size = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    static Stamp stampOf(const std::filesystem::path& file);
    bool readEvents();
    bool pollStamps(uint64_t nowNs);

    int fd_ = -1;
    std::map<int, std::filesystem::path> directories_;               // by watch descriptor
    std::set<std::pair<std::filesystem::path, std::string>> names_;  // directory, file name
    std::vector<std::filesystem::path> files_;
    std::vector<Stamp> stamps_;
    uint64_t nextPollNs_ = 0;
    std::optional<uint64_t> lastChangeNs_;
};

}  // namespace host
