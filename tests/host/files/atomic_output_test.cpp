// The one output writer against whatever stands at its path: files, links,
// hard links, FIFOs, sockets, devices made in the test's own folder, a full
// disk (a small tmpfs, where this process may mount one) and signals.
#include "host/files/atomic_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/file_bytes.h"
#include "support/test_directory.h"

namespace host {
namespace {

namespace fs = std::filesystem;

using test_files::slurp;

class AtomicOutputTest : public ::testing::Test {
   protected:
    void SetUp() override {
        dir_ = freshTestDirectory("atomic_output");
    }
    void TearDown() override {
        if (mounted_) ::umount2(mounted_->c_str(), MNT_DETACH);
        fs::remove_all(dir_);
    }

    fs::path path(const std::string& name) const { return dir_ / name; }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    static void write(const fs::path& target, const std::string& text) {
        AtomicOutput out(target);
        out.write(text);
        out.commit();
    }
    // Every name in the folder, hidden ones included: no temporary may stay.
    std::vector<std::string> names(const fs::path& dir) const {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(dir))
            all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
    // A small file system of its own, for a full disk; empty when this
    // process may not mount one.
    std::optional<fs::path> smallDisk(const char* size) {
        const fs::path at = path("disk");
        fs::create_directories(at);
        const std::string options = std::string("size=") + size;
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) return std::nullopt;
        mounted_ = at;
        return at;
    }

    fs::path dir_;
    std::optional<fs::path> mounted_;
};

TEST_F(AtomicOutputTest, WhatStandsAtThePathDecidesHowItIsWritten) {
    const mode_t mask = ::umask(0);
    ::umask(mask);

    // Nothing there: a new file with the usual mode.
    write(path("new"), "one");
    EXPECT_EQ(slurp(path("new")), "one");
    EXPECT_EQ(fs::status(path("new")).permissions(), static_cast<fs::perms>(0666 & ~mask));

    // A regular file: replaced whole, its mode kept.
    put("plain", "old old old");
    ::chmod(path("plain").c_str(), 0640);
    write(path("plain"), "two");
    EXPECT_EQ(slurp(path("plain")), "two");
    EXPECT_EQ(fs::status(path("plain")).permissions(), static_cast<fs::perms>(0640));

    // A link to a file in another folder: the file is written, the link stays.
    fs::create_directories(path("elsewhere"));
    put("elsewhere/target", "old");
    ::chmod(path("elsewhere/target").c_str(), 0600);
    fs::create_symlink("elsewhere/target", path("link"));
    fs::create_symlink("link", path("link-to-link"));
    write(path("link-to-link"), "three");
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_TRUE(fs::is_symlink(path("link-to-link")));
    EXPECT_EQ(slurp(path("elsewhere/target")), "three");
    EXPECT_EQ(fs::status(path("elsewhere/target")).permissions(), static_cast<fs::perms>(0600));
    EXPECT_EQ(names(path("elsewhere")), std::vector<std::string>{"target"});

    // A link to nothing: the file is made where it points.
    fs::create_symlink("made-through-link", path("dangling"));
    write(path("dangling"), "four");
    EXPECT_TRUE(fs::is_symlink(path("dangling")));
    EXPECT_EQ(slurp(path("made-through-link")), "four");

    // A file with a second name: both names show the new bytes.
    put("first", "old");
    fs::create_hard_link(path("first"), path("second"));
    write(path("second"), "five");
    EXPECT_EQ(slurp(path("first")), "five");
    EXPECT_EQ(fs::hard_link_count(path("first")), 2u);

    // A FIFO: written in place, a reader gets the bytes, it stays a FIFO.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    auto reader = std::async(std::launch::async, [&] { return slurp(path("fifo")); });
    write(path("fifo"), "six");
    EXPECT_EQ(reader.get(), "six");
    EXPECT_TRUE(fs::is_fifo(path("fifo")));

    // A socket: the listener gets the bytes.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    auto received = std::async(std::launch::async, [&] {
        const int peer = ::accept(listener, nullptr, nullptr);
        std::string got;
        char buffer[64];
        for (ssize_t n; (n = ::read(peer, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        ::close(peer);
        return got;
    });
    write(path("socket"), "seven");
    EXPECT_EQ(received.get(), "seven");
    ::close(listener);
    EXPECT_TRUE(fs::is_socket(path("socket")));

    const std::vector<std::string> expected = {
        "dangling",          "elsewhere", "fifo",  "first",  "link",  "link-to-link",
        "made-through-link", "new",       "plain", "second", "socket"};
    EXPECT_EQ(names(dir_), expected);
}

TEST_F(AtomicOutputTest, DevicesAreWrittenInPlaceAndAFullOneIsAnError) {
    // Device nodes made in this test's folder: the null and full devices.
    if (::mknod(path("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0 ||
        ::mknod(path("full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0)
        GTEST_SKIP() << "device nodes cannot be made here (not root)";
    write(path("null"), "gone");
    EXPECT_TRUE(fs::is_character_file(path("null")));

    AtomicOutput full(path("full"));
    try {
        full.write(std::string(100, 'x'));
        full.commit();
        ADD_FAILURE() << "a full device took the bytes";
    } catch (const OutputError& e) {
        EXPECT_EQ(std::string(e.what()),
                  path("full").string() + ": cannot be written (No space left on device)");
    }
    EXPECT_TRUE(fs::is_character_file(path("full")));
    EXPECT_EQ(names(dir_), (std::vector<std::string>{"full", "null"}));
}

TEST_F(AtomicOutputTest, PathsNoOutputCanTakeAreRefusedBeforeAnyByte) {
    fs::create_directories(path("folder"));
    struct Case {
        fs::path target;
        std::string message;
    };
    const Case cases[] = {
        {path("folder"), path("folder").string() + ": is a directory"},
        {path("missing/file"), path("missing/file").string() +
                                   ": cannot be written (no directory " + path("missing").string() +
                                   ")"},
        {"", "an empty path names no output file"},
        {path("ends-in-slash/"),
         path("ends-in-slash/").string() + ": is not a file name (it ends in /)"},
    };
    for (const Case& c : cases) {
        try {
            AtomicOutput out(c.target);
            ADD_FAILURE() << c.target << " was taken";
        } catch (const OutputError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_EQ(names(dir_), std::vector<std::string>{"folder"});
}

TEST_F(AtomicOutputTest, NamesUpToTheFileSystemsLimitAreTaken) {
    const long limit = ::pathconf(dir_.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 8);
    // ASCII, and a name whose cut falls inside a three-byte character.
    const std::string ascii(static_cast<size_t>(limit), 'a');
    std::string wide;
    while (wide.size() + 3 <= static_cast<size_t>(limit)) wide += "\xE2\x82\xAC";
    for (const std::string& name : {ascii, wide}) {
        AtomicOutput out(path(name));
        out.write(std::string("x"));
        out.stage();  // named from here on, if not before
        const std::string temporary = fs::path(out.stagedPath()).filename().string();
        ASSERT_GT(temporary.size(), 8u) << out.stagedPath();
        EXPECT_LE(temporary.size(), static_cast<size_t>(limit));
        // ".NAME.XXXXXX", the name shortened between two characters.
        const std::string kept = temporary.substr(1, temporary.size() - 8);
        EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
        EXPECT_EQ(kept.size() % (name == wide ? 3 : 1), 0u);
        out.commit();
        EXPECT_EQ(slurp(path(name)), "x");
    }
    EXPECT_EQ(names(dir_).size(), 2u);
}

TEST_F(AtomicOutputTest, AFullDiskLeavesTheOldFileAndNoTemporary) {
    const auto disk = smallDisk("64k");
    if (!disk) GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
    write(*disk / "kept", "old bytes");
    try {
        write(*disk / "kept", std::string(256 * 1024, 'x'));
        ADD_FAILURE() << "256 KiB went onto a 64 KiB disk";
    } catch (const OutputError& e) {
        EXPECT_EQ(std::string(e.what()),
                  (*disk / "kept").string() + ": cannot be written (No space left on device)");
    }
    EXPECT_EQ(slurp(*disk / "kept"), "old bytes");
    EXPECT_EQ(names(*disk), std::vector<std::string>{"kept"});
}

TEST_F(AtomicOutputTest, OutputsCommittedTogetherAreAllPutInPlaceOrNone) {
    put("a", "old a");
    put("b", "old b");
    {
        // The second cannot be put in place (a directory took its name since
        // the check): the first gets its old bytes back.
        AtomicOutput a(path("a")), b(path("b"));
        a.write(std::string("new a"));
        b.write(std::string("new b"));
        fs::remove(path("b"));
        fs::create_directories(path("b"));
        AtomicOutput* both[] = {&a, &b};
        EXPECT_THROW(commitTogether(both), OutputError);
    }
    EXPECT_EQ(slurp(path("a")), "old a");
    EXPECT_TRUE(fs::is_directory(path("b")));
    EXPECT_EQ(names(dir_), (std::vector<std::string>{"a", "b"}));

    // A new file among them is taken away again too.
    fs::remove(path("b"));
    put("b", "old b");
    {
        AtomicOutput fresh(path("fresh")), a(path("a")), b(path("b"));
        for (AtomicOutput* o : {&fresh, &a, &b}) o->write(std::string("new"));
        fs::remove(path("b"));
        fs::create_directories(path("b"));
        AtomicOutput* all[] = {&fresh, &a, &b};
        EXPECT_THROW(commitTogether(all), OutputError);
    }
    EXPECT_EQ(names(dir_), (std::vector<std::string>{"a", "b"}));

    // And when all can, all are.
    fs::remove(path("b"));
    AtomicOutput a(path("a")), b(path("b"));
    a.write(std::string("new a"));
    b.write(std::string("new b"));
    AtomicOutput* both[] = {&a, &b};
    commitTogether(both);
    EXPECT_EQ(slurp(path("a")), "new a");
    EXPECT_EQ(slurp(path("b")), "new b");
    EXPECT_EQ(names(dir_), (std::vector<std::string>{"a", "b"}));
}

TEST_F(AtomicOutputTest, TwoWritersOfOneNewFileBothSucceedAndTheLastWins) {
    // Two programs making the same new file at once (a parallel build that
    // runs one rule twice): each finds nothing there when it starts, and
    // one puts its file in place between the other's two tries.
    for (int round = 0; round < 300; ++round) {
        fs::remove(path("race"));
        AtomicOutput one(path("race")), two(path("race"));
        one.write(std::string("one"));
        two.write(std::string("two"));
        one.stage();
        two.stage();
        std::latch start(2);
        auto commit = [&start](AtomicOutput& o) {
            start.arrive_and_wait();
            o.commit();
        };
        auto first = std::async(std::launch::async, commit, std::ref(one));
        auto second = std::async(std::launch::async, commit, std::ref(two));
        ASSERT_NO_THROW(first.get()) << "round " << round;
        ASSERT_NO_THROW(second.get()) << "round " << round;
        const std::string shown = slurp(path("race"));
        ASSERT_TRUE(shown == "one" || shown == "two") << shown;
        ASSERT_EQ(names(dir_), std::vector<std::string>{"race"});
    }
}

TEST_F(AtomicOutputTest, AStreamKeepsItsHeaderAndAFileGetsItRewritten) {
    put("file", "");
    AtomicOutput file(path("file"));
    file.write(std::string("....body"));
    EXPECT_TRUE(file.writeAt(0, std::vector<uint8_t>{'H', 'E', 'A', 'D'}));
    file.commit();
    EXPECT_EQ(slurp(path("file")), "HEADbody");

    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    auto reader = std::async(std::launch::async, [&] { return slurp(path("fifo")); });
    AtomicOutput stream(path("fifo"));
    stream.write(std::string("....body"));
    EXPECT_FALSE(stream.writeAt(0, std::vector<uint8_t>{'H', 'E', 'A', 'D'}));
    stream.commit();
    EXPECT_EQ(reader.get(), "....body");
}

// A child process writes and is stopped by the signal before it commits:
// its temporary goes, the file keeps its old bytes, and it ends by the
// signal itself.
TEST_F(AtomicOutputTest, ASignalRemovesTheTemporariesAndEndsByThatSignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        put("kept", "old");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            removeTemporariesOnSignals();
            AtomicOutput kept(path("kept"));
            AtomicOutput fresh(path("fresh"));
            kept.write(std::string(1 << 20, 'x'));
            fresh.write(std::string("y"));
            ::raise(signal);
            ::_exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(slurp(path("kept")), "old");
        EXPECT_EQ(names(dir_), std::vector<std::string>{"kept"});
    }
}

// Whether `dir`'s file system makes unnamed files.
bool makesUnnamedFiles(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Killed outright while it writes (SIGKILL, where no handler runs), a
// process leaves no temporary behind where the file system makes unnamed
// files: here the test's directory, a tmpfs and the build folder's.
TEST_F(AtomicOutputTest, AProcessKilledWhileItWritesLeavesNothing) {
    std::vector<fs::path> places = {path("here")};
    if (const auto disk = smallDisk("1m")) places.push_back(*disk);
    const fs::path build = fs::path(INTRO_BINARY_DIR) / ("killed_" + std::to_string(::getpid()));
    places.push_back(build);
    for (const fs::path& place : places) {
        SCOPED_TRACE(place);
        fs::create_directories(place);
        if (!makesUnnamedFiles(place)) {
            std::printf("%s: no unnamed files, skipped\n", place.c_str());
            continue;
        }
        std::ofstream(place / "kept", std::ios::binary) << "old";
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AtomicOutput kept(place / "kept");
            AtomicOutput fresh(place / "fresh");
            kept.write(std::string(1 << 16, 'x'));
            fresh.write(std::string("y"));
            (void)!::write(ready[1], "w", 1);
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(slurp(place / "kept"), "old");
        EXPECT_EQ(names(place), std::vector<std::string>{"kept"});
    }
    fs::remove_all(build);
}

// A run with thousands of outputs staged at once (a screenshot of every
// refresh): every temporary is still removed by a signal, with the names
// given up and taken again on the way, and those put in place stay.
TEST_F(AtomicOutputTest, ThousandsOfStagedOutputsAreAllRemovedByASignal) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        removeTemporariesOnSignals();
        std::vector<std::unique_ptr<AtomicOutput>> outputs;
        for (int i = 0; i < 3000; ++i) {
            outputs.push_back(std::make_unique<AtomicOutput>(path("s" + std::to_string(i))));
            outputs.back()->write(std::string("x"));
            outputs.back()->stage();
            if (i % 3 == 0) {  // put in place, or dropped: its name is given up
                if (i % 2 == 0) outputs.back()->commit();
                outputs.pop_back();
            }
        }
        ::raise(SIGTERM);
        ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    std::vector<std::string> placed;
    for (int i = 0; i < 3000; i += 6) placed.push_back("s" + std::to_string(i));
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(names(dir_), placed);
}

}  // namespace
}  // namespace host
