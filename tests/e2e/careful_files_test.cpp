// Both tools on real and hostile paths, as separate processes: outputs that
// would destroy an input or another output, directories, empty paths,
// /dev/zero and FIFOs with no writer as inputs, project files outside their
// folder, full disks and signals. Each row: the command, its exit status,
// the one line it prints, and the files there afterwards.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e/tool_process.h"
#include "host/files/image_files.h"
#include "image/default_image.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds a small work folder, runs introplay or introbuild in it as a child process, and compares
// the exit status, the messages and the folder's listing with what is expected. fresh() lays the
// folder out and returns its listing. check() takes a table of rows through it, while tests that
// need several steps, a mount or a prepared target start the tool themselves. fresh() deletes the
// folder first, so whatever a test adds by hand must come after that call, and files that have to
// survive a rebuild go into extra_.
const fs::path kIntroplay = INTRO_BINARY_DIR "/introplay";
const fs::path kIntrobuild = INTRO_BINARY_DIR "/introbuild";

// One command and its outcome for check(). Paths in args are relative to the work folder, where
// the tool runs. A row with status -1 goes through the waiting half of check(), which looks at
// neither line nor after.
struct Row {
    std::vector<std::string> args;
    int status;                     // the exit status; -1: it waits, and SIGTERM ends it
    std::string line;               // all it prints on standard error (and, for check, output)
    std::set<std::string> after{};  // files there afterwards besides the fixture's own
};

// Joins the arguments for a failure trace. An empty argument shows as '' because it would
// otherwise vanish from the message, and several rows differ only by one.
std::string describe(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += (a.empty() ? "''" : a) + " ";
    return text;
}

class CarefulFiles : public ::testing::Test {
   protected:
    void SetUp() override {
        root_ = freshTestDirectory("careful_files");
        fs::create_directories(root_ / "capture");
        // Only the name is set here; the folder itself is made by fresh(), which a test reaches
        // directly or through check().
        work_ = root_ / "work";
    }
    void TearDown() override {
        // The mounts have to go before the tree is removed, since a mount point cannot be deleted.
        // MNT_DETACH takes the file system out of the tree at once even if something still holds
        // it open.
        for (const fs::path& m : mounts_) ::umount2(m.c_str(), MNT_DETACH);
        fs::remove_all(root_);
    }

    fs::path path(const std::string& name) const { return work_ / name; }

    // introbuild run in `dir` for each case: its exit status, and the one
    // line it prints beginning as the case says (or nothing, for ""); an
    // image o.img there exactly when it succeeded.
    struct OneLine {
        std::vector<std::string> args;
        int status;
        std::string line;
    };
    void expectOneLineEach(const std::vector<OneLine>& cases, const fs::path& dir) {
        for (const OneLine& c : cases) {
            SCOPED_TRACE(describe(c.args));
            fs::remove(dir / "o.img");
            const e2e::ToolEnd end = e2e::runTool(kIntrobuild, c.args, dir, root_ / "capture");
            EXPECT_EQ(end.code, c.status);
            const std::string printed = end.out + end.err;
            if (c.line.empty())
                EXPECT_EQ(printed, "");
            else
                EXPECT_EQ(printed.rfind(c.line, 0), 0u) << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), c.line.empty() ? 0 : 1)
                << printed;
            EXPECT_EQ(fs::exists(dir / "o.img"), c.status == 0);
        }
    }
    void put(const std::string& name, const std::string& text) const {
        fs::create_directories(path(name).parent_path());
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string slurp(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Every file and folder under the work folder, hidden ones included.
    std::set<std::string> files() const {
        std::set<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(work_))
            all.insert(e.path().lexically_relative(work_).string());
        return all;
    }

    // The fixture every row starts from: an image, links to it, a folder, a
    // FIFO nobody writes, a DOS screen, and a project made by introbuild new.
    std::set<std::string> fresh() {
        // Starts from nothing, so no output of an earlier row can pass for one of this row. This
        // removal is also why a small disk may only be mounted after the last fresh() of a test.
        fs::remove_all(work_);
        fs::create_directories(work_ / "folder");
        image_ = intro::makeDefaultImage();
        host::saveImageFile(image_, path("a.img"));
        // The target is relative to the folder that holds the link, so it means the a.img beside
        // it. The hard link has no target path at all: it can be recognised as the image only by
        // file identity, not by comparing names.
        fs::create_symlink("a.img", path("link.img"));
        fs::create_hard_link(path("a.img"), path("hard.img"));
        EXPECT_EQ(::mkfifo(path("nowriter").c_str(), 0644), 0);
        put("dos.txt", "C:\\>\n");
        EXPECT_EQ(e2e::runTool(kIntrobuild, {"new", "p"}, work_, root_ / "capture").code, 0);
        fs::create_directories(path("p/sub"));
        EXPECT_EQ(::mkfifo(path("p/fifo").c_str(), 0644), 0);
        // Taken before the extra files are written, as the text check() compares with after each
        // row that ends by itself.
        manifest_ = slurp("p/manifest.toml");
        // Last, because these files mostly go into the project folder, which introbuild new has to
        // make first.
        for (const auto& [name, text] : extra_) put(name, text);
        return files();
    }

    // Runs each row from a fresh fixture. The rows that wait run together
    // and get SIGTERM after a while; they must end by it, leaving nothing.
    void check(const fs::path& tool, const std::vector<Row>& rows) {
        // Waiting rows share one fixture and one pause: sixteen of them cost 500 ms together, not
        // eight seconds in turn. The other rows each get a fixture of their own in the second
        // loop.
        std::vector<std::pair<const Row*, std::unique_ptr<e2e::ToolProcess>>> waiting;
        std::set<std::string> base = fresh();
        for (const Row& row : rows) {
            if (row.status != -1) continue;
            waiting.emplace_back(
                &row, std::make_unique<e2e::ToolProcess>(tool, row.args, work_, root_ / "capture"));
        }
        if (!waiting.empty()) {
            std::this_thread::sleep_for(500ms);
            for (auto& [row, process] : waiting) {
                // No more time is granted, so a process still blocked is ended here. The stopped
                // flag must be true: a tool that gave up by itself during the pause would come
                // back with it false.
                const e2e::ToolEnd end = process->finish(0ms);
                SCOPED_TRACE(describe(row->args));
                EXPECT_TRUE(end.stopped);
                EXPECT_EQ(end.signal, SIGTERM) << end.err;
                EXPECT_EQ(end.err, "");
            }
            // Compared only after all of them have ended, since they share the folder. A temporary
            // left by one shows up here, though not which row left it.
            EXPECT_EQ(files(), base);
        }
        for (const Row& row : rows) {
            if (row.status == -1) continue;
            SCOPED_TRACE(describe(row.args));
            base = fresh();
            const e2e::ToolEnd end = e2e::runTool(tool, row.args, work_, root_ / "capture");
            EXPECT_TRUE(end.exited) << "signal " << end.signal;
            EXPECT_EQ(end.code, row.status);
            // introbuild must keep to one line over both streams. For introplay only standard
            // error counts, because a run that succeeds prints the intro's closing text on
            // standard output.
            const std::string printed = tool == kIntrobuild ? end.out + end.err : end.err;
            // The comparison is exact: the row's line plus one newline, or nothing at all for an
            // empty line. A second message fails the row.
            EXPECT_EQ(printed, row.line.empty() ? "" : row.line + "\n");
            std::set<std::string> expected = base;
            // For a refused command the set stays equal to the fixture, so a stray output or
            // hidden temporary fails the row. An overwritten file does not change the listing,
            // which is why the inputs are also checked below.
            expected.insert(row.after.begin(), row.after.end());
            EXPECT_EQ(files(), expected);
            // The inputs are as they were.
            EXPECT_EQ(slurp("a.img").size(), intro::kImageFileSize);
            EXPECT_EQ(slurp("p/manifest.toml"), manifest_);
        }
    }

    // A small file system in the work folder, for a full disk; false where
    // this process may not mount one.
    bool mountSmallDisk(const std::string& name, const char* size) {
        // Call this after fresh(), which could not delete a mounted folder, and before putting
        // files there, since the mount hides what the folder held. The path is recorded only once
        // the mount has succeeded, so TearDown unmounts just what was mounted.
        fs::create_directories(path(name));
        const std::string options = std::string("size=") + size;
        if (::mount("tmpfs", path(name).c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
        mounts_.push_back(path(name));
        return true;
    }

    fs::path root_, work_;
    std::vector<fs::path> mounts_;
    intro::IntroImage image_;
    std::string manifest_;
    // Keyed by path below the work folder. Entries outlive fresh(), which writes them again each
    // time, so a test fills this before it calls fresh() or check().
    std::map<std::string, std::string> extra_;  // more files of the fixture
};

const std::string kRun = "--headless";

TEST_F(CarefulFiles, IntroplayRefusesOutputsThatWouldDestroyAFileBeforeAnyWork) {
    // Two endings for two kinds of clash: this one when an output meets a file the run reads, the
    // next when two outputs meet. --dos-screen is read, so --text-screen onto the same file gets
    // this one.
    const std::string same = "; an output may not overwrite an input";
    const std::string lost = "; one output would be lost";
    // 251 letters and the 4 of .wav make 255 bytes, the usual limit for one name on Linux. A
    // temporary named by adding to the full name would not fit, so this row fails if the tool
    // relies on that.
    const std::string longName = std::string(251, 'n') + ".wav";
    check(kIntroplay,
          {
              {{"a.img", kRun, "--key-at", "1", "--wav", "a.img"},
               2,
               "introplay: --wav a.img: is the same file as the image a.img" + same},
              {{"a.img", kRun, "--key-at", "1", "--wav", "link.img"},
               2,
               "introplay: --wav link.img: is the same file as the image a.img" + same},
              {{"link.img", kRun, "--key-at", "1", "--events", "hard.img"},
               2,
               "introplay: --events hard.img: is the same file as the image link.img" + same},
              {{"a.img", "--write-image", "./a.img"},
               2,
               "introplay: --write-image ./a.img: is the same file as the image a.img" + same},
              {{kRun, "--until", "1", "--dos-screen", "dos.txt", "--text-screen", "dos.txt"},
               2,
               "introplay: --text-screen dos.txt: is the same file as --dos-screen dos.txt" + same},
              {{kRun, "--key-at", "1", "--wav", "x.wav", "--events", "x.wav"},
               2,
               "introplay: --events x.wav: is the same file as --wav x.wav" + lost},
              {{kRun, "--key-at", "1", "--screenshot", "0.5:s.png", "--screenshot",
                "0.7:folder/../s.png"},
               2,
               "introplay: --screenshot folder/../s.png: is the same file as --screenshot s.png" +
                   lost},
              {{kRun, "--key-at", "1", "--wav", "-", "--events", "-"},
               2,
               "introplay: --events -: is the same file as --wav -" + lost},
              {{kRun, "--key-at", "1", "--wav", "folder"},
               2,
               "introplay: --wav folder: is a directory"},
              {{kRun, "--key-at", "1", "--wav", "missing/x.wav"},
               2,
               "introplay: --wav missing/x.wav: cannot be written (no directory missing)"},
              {{kRun, "--key-at", "1", "--wav", ""},
               2,
               "introplay: --wav: an empty path names no file"},
              // A WAV that --until says would pass 4 GiB, with no key to end it before.
              {{kRun, "--until", "50000", "--wav", "w.wav"},
               2,
               "introplay: --wav w.wav: a run to --until 50000 s has more sound than a WAV file "
               "holds (44739 s at most)"},
              // Names up to the file system's limit are taken.
              {{kRun, "--key-at", "1", "--wav", longName}, 0, "", {longName}},
          });
}

// /dev/zero has no end, so the size limit has to be applied while reading; a tool that first read
// everything would never answer. Opening a FIFO for reading blocks until a writer comes, so those
// rows wait, and they name outputs to show that none is left behind.
TEST_F(CarefulFiles, IntroplayInputsThatAreNoFilesEndInOneLine) {
    check(
        kIntroplay,
        {
            {{"folder", kRun, "--key-at", "1"}, 2, "introplay: folder: is a directory, not a file"},
            {{"", kRun, "--key-at", "1"}, 2, "introplay: an empty argument is not an image file"},
            {{"/dev/zero", kRun, "--key-at", "1"},
             2,
             "introplay: /dev/zero: is larger than 128,538 bytes, the most an image may be"},
            {{"nowriter", kRun, "--key-at", "1", "--wav", "w.wav"}, -1, ""},
            {{kRun, "--key-at", "1", "--dos-screen", "folder"},
             2,
             "introplay: --dos-screen folder: is a directory, not a file"},
            {{kRun, "--key-at", "1", "--dos-screen", ""},
             2,
             "introplay: --dos-screen: an empty path names no file"},
            {{kRun, "--key-at", "1", "--dos-screen", "/dev/zero"},
             2,
             "introplay: --dos-screen /dev/zero: is larger than 1 MiB, the most a text screen may "
             "be"},
            {{kRun, "--key-at", "1", "--dos-screen", "nowriter", "--events", "e.jsonl"}, -1, ""},
        });
}

// The manifest with one key naming `file`: where the key stands, and the
// rows of build and check for it.
struct KeyCase {
    std::string key;
    std::string manifest;  // with % for the file name
    std::string place;
    std::string kind;  // as the limit names it
    std::string limit;
};

TEST_F(CarefulFiles, IntrobuildInputsThatAreNoFilesEndInOneLine) {
    const std::vector<KeyCase> keys = {
        {"script", "script = \"%\"", "line 1, column 1", "a script", "1 MiB"},
        {"picture", "picture = \"%\"", "line 1, column 1", "a picture", "32 MiB"},
        {"song.mml", "[song]\nmml = \"%\"", "line 2, column 1", "an MML song", "1 MiB"},
        {"song.midi", "[song]\nmidi = \"%\"", "line 2, column 1", "a MIDI song", "16 MiB"},
        {"song.notes", "[song]\nnotes = \"%\"", "line 2, column 1", "a note list", "1 MiB"},
        {"fonts.slot3", "[fonts]\nslot3 = \"%\"", "line 2, column 1", "a PSF font", "1 MiB"},
    };
    std::vector<Row> rows;
    for (const KeyCase& k : keys) {
        // A manifest in the project naming `file` under the key.
        const auto manifest = [&](const std::string& file) {
            std::string text = k.manifest;
            text.replace(text.find('%'), 1, file);
            const std::string name = "p/m" + std::to_string(extra_.size()) + ".toml";
            extra_[name] = text;
            return name;
        };
        const std::string dir = manifest("sub"), empty = manifest(""), zero = manifest("/dev/zero"),
                          fifo = manifest("fifo");
        for (const std::string command : {"build", "check"}) {
            const auto args = [&](const std::string& name, bool outside = false) {
                std::vector<std::string> a = {command, name};
                if (command == "build") a.insert(a.end(), {"-o", "o.img"});
                if (outside) a.push_back("--allow-outside");
                return a;
            };
            const auto start = [&](const std::string& name) {
                return name + ": " + k.place + ": " + k.key + ": ";
            };
            rows.push_back({args(dir), 2, start(dir) + "p/sub: is a directory, not a file"});
            rows.push_back({args(empty), 2, start(empty) + "the file name is empty"});
            rows.push_back({args(zero, true), 2,
                            start(zero) + "/dev/zero: is larger than " + k.limit + ", the most " +
                                k.kind + " may be"});
            rows.push_back({args(fifo), -1, ""});
        }
    }
    // The manifest itself, and the image of the other commands.
    const std::string noManifest =
        "folder: is a folder with no manifest.toml in it (introbuild new DIR makes a project)";
    rows.push_back({{"build", "folder", "-o", "o.img"}, 2, noManifest});
    rows.push_back({{"build", "", "-o", "o.img"}, 2, "an empty path names no file"});
    rows.push_back({{"build", "/dev/zero", "-o", "o.img"},
                    2,
                    "/dev/zero: is larger than 1 MiB, the most a manifest may be"});
    rows.push_back({{"build", "nowriter", "-o", "o.img"}, -1, ""});
    for (const std::string command : {"check", "extract", "standalone"}) {
        const auto args = [&](const std::string& image) {
            std::vector<std::string> a = {command, image};
            if (command == "extract") a.push_back("x");
            if (command == "standalone") a.insert(a.end(), {"-o", "s", "--player", "a.img"});
            return a;
        };
        rows.push_back({args("folder"), 2,
                        command == "check" ? noManifest : "folder: is a directory, not a file"});
        rows.push_back({args(""), 2, "an empty path names no file"});
        rows.push_back({args("/dev/zero"), 2,
                        "/dev/zero: is larger than 128,538 bytes, the most an image may be"});
        rows.push_back({args("nowriter"), -1, ""});
    }
    check(kIntrobuild, rows);
}

// Run from the project's folder, as an author does: a file that cannot be
// found says why, at the key's line, rather than that it lies outside; the
// folder itself stands for its manifest; an image given as a manifest is
// named for what it is.
TEST_F(CarefulFiles, InputsThatCannotBeFoundSayWhyAtTheirKey) {
    extra_ = {{"p/typo.toml", "script = \"script.txt\"\n[song]\nmidi = \"tunes.mid\""},
              {"p/loop.toml", "script = \"loop1\""},
              {"p/dangling.toml", "[fonts]\nslot3 = \"gone.psf\""},
              {"p/notdir.toml", "script = \"script.txt/more.txt\""},
              {"p/typo2.toml", "script = \"scirpt.txt\""}};
    fresh();
    fs::create_symlink("loop2", path("p/loop1"));
    fs::create_symlink("loop1", path("p/loop2"));
    fs::create_symlink("nowhere.psf", path("p/gone.psf"));
    expectOneLineEach(
        {
            {{"build", "typo.toml", "-o", "o.img"},
             2,
             "typo.toml: line 3, column 1: song.midi: tunes.mid: no such file"},
            {{"check", "typo2.toml"},
             2,
             "typo2.toml: line 1, column 1: script: scirpt.txt: no such file; did you mean "
             "script.txt?"},
            {{"check", "loop.toml"},
             2,
             "loop.toml: line 1, column 1: script: loop1: a loop of symbolic links"},
            {{"build", "dangling.toml", "-o", "o.img"},
             2,
             "dangling.toml: line 2, column 1: fonts.slot3: gone.psf: no such file"},
            {{"check", "notdir.toml"},
             2,
             "notdir.toml: line 1, column 1: script: script.txt/more.txt: no such file (a part of "
             "the path is not a folder)"},
            {{"build", ".", "-o", "o.img"}, 0, "o.img: palette "},  // the budget line
            {{"preview", "../a.img"},
             2,
             "../a.img: is an intro image, not a project's manifest: play it with introplay "
             "../a.img (add --reload to play it again whenever it changes)"},
            {{"check", "picture.png"},
             2,
             "picture.png: is a picture (PNG), not an image nor a project's manifest: name it in "
             "picture.file of a project's manifest.toml"},
        },
        work_ / "p");
}

// The clash may be with a file the command line does not mention: picture.png is known only from
// the manifest, so introbuild has to compare the output with the files named there too.
TEST_F(CarefulFiles, IntrobuildRefusesOutputsThatWouldDestroyAFileBeforeAnyWork) {
    const std::string same = "; an output may not overwrite an input";
    check(kIntrobuild,
          {
              {{"build", "p/manifest.toml", "-o", "p/manifest.toml"},
               2,
               "introbuild: -o p/manifest.toml: is the same file as the manifest p/manifest.toml" +
                   same},
              {{"build", "p/manifest.toml", "-o", "p/picture.png"},
               2,
               "introbuild: -o p/picture.png: is the same file as picture.file p/picture.png" + same},
              {{"build", "p/manifest.toml", "-o", "p"}, 2, "introbuild: -o p: is a directory"},
              {{"standalone", "a.img", "-o", "link.img", "--player", "p/script.txt"},
               2,
               "introbuild: -o link.img: is the same file as the image a.img" + same},
              {{"standalone", "a.img", "-o", "p/script.txt", "--player", "p/script.txt"},
               2,
               "introbuild: -o p/script.txt: is the same file as the player p/script.txt" + same},
          });
}

}  // namespace

namespace {

TEST_F(CarefulFiles, ManifestInputsStayInTheProjectsFolderUnlessAllowed) {
    extra_ = {{"p/abs.toml", "script = \"/etc/passwd\""},
              {"p/up.toml", "[song]\nnotes = \"../dos.txt\""},
              {"p/link.toml", "[fonts]\nslot4 = \"out.psf\""},
              {"p/inside.toml", "script = \"sub/../script.txt\"\n[song]\nmml = \"song.mml\""}};
    fresh();
    fs::create_symlink("../dos.txt", path("p/out.psf"));
    const std::string folder = fs::canonical(path("p")).string();
    const std::string tail =
        " lies outside the project's folder " + folder + " (--allow-outside allows it)";
    const std::string dos = fs::canonical(path("dos.txt")).string();
    expectOneLineEach(
        {
            {{"build", "p/abs.toml", "-o", "o.img"},
             2,
             "p/abs.toml: line 1, column 1: script: /etc/passwd" + tail},
            {{"check", "p/abs.toml"},
             2,
             "p/abs.toml: line 1, column 1: script: /etc/passwd" + tail},
            {{"build", "p/up.toml", "-o", "o.img"},
             2,
             "p/up.toml: line 2, column 1: song.notes: " + dos + tail},
            {{"build", "p/link.toml", "-o", "o.img"},
             2,
             "p/link.toml: line 2, column 1: fonts.slot4: " + dos + tail},
            {{"build", "p/inside.toml", "-o", "o.img"}, 0, "o.img: palette "},  // the budget line
            // Allowed: the text is read from where the manifest says (and then
            // refused as the song or font it is not).
            {{"build", "p/up.toml", "-o", "o.img", "--allow-outside"},
             2,
             "p/up.toml: line 2, column 1: song.notes: p/../dos.txt: line 1, column 1: "},
        },
        work_);
    // Allowed and usable: built from outside.
    extra_["p/out.toml"] = "script = \"../dos.txt\"";
    fresh();
    EXPECT_EQ(
        e2e::runTool(kIntrobuild, {"build", "p/out.toml", "-o", "o.img"}, work_, root_ / "capture")
            .code,
        2);
    const e2e::ToolEnd allowed =
        e2e::runTool(kIntrobuild, {"build", "p/out.toml", "-o", "o.img", "--allow-outside"}, work_,
                     root_ / "capture");
    EXPECT_EQ(allowed.code, 0) << allowed.err;
    EXPECT_TRUE(fs::exists(path("o.img")));
}

TEST_F(CarefulFiles, ExtractWritesTheWholeProjectOrNothing) {
    std::set<std::string> base = fresh();
    // A target that is a directory: refused before anything is written.
    fs::create_directories(path("x/script.txt"));
    put("x/manifest.toml", "mine");
    e2e::ToolEnd end =
        e2e::runTool(kIntrobuild, {"extract", "a.img", "x", "--force"}, work_, root_ / "capture");
    EXPECT_EQ(end.code, 2);
    EXPECT_EQ(end.err, "x/script.txt: is a directory\n");
    base.insert({"x", "x/script.txt", "x/manifest.toml"});
    EXPECT_EQ(files(), base);
    EXPECT_EQ(slurp("x/manifest.toml"), "mine");

    // The image itself among the targets.
    fs::remove_all(path("x"));
    fs::create_directories(path("x"));
    fs::copy_file(path("a.img"), path("x/picture.png"));
    end = e2e::runTool(kIntrobuild, {"extract", "x/picture.png", "x", "--force"}, work_,
                       root_ / "capture");
    EXPECT_EQ(end.code, 2);
    EXPECT_EQ(
        end.err,
        "the output x/picture.png: is the same file as the image x/picture.png; an output may not "
        "overwrite an input\n");
    EXPECT_EQ(slurp("x/picture.png").size(), intro::kImageFileSize);

    // A file of the project that is a link to another folder: written
    // through the link, as every output is, and the link stays.
    fs::remove_all(path("x"));
    put("x/manifest.toml", "mine");
    put("elsewhere/script.txt", "mine");
    fs::create_symlink("../elsewhere/script.txt", path("x/script.txt"));
    end = e2e::runTool(kIntrobuild, {"extract", "a.img", "x", "--force"}, work_, root_ / "capture");
    EXPECT_EQ(end.code, 0) << end.err;
    EXPECT_TRUE(fs::is_symlink(path("x/script.txt")));
    EXPECT_EQ(slurp("elsewhere/script.txt"), "[END]\n");
    EXPECT_NE(slurp("x/manifest.toml"), "mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(path("elsewhere")), {}), 1);
    fs::remove_all(path("x"));

    // Unforced over a file there: nothing written, not even the new folder's files.
    put("y/script.txt", "mine");
    end = e2e::runTool(kIntrobuild, {"extract", "a.img", "y"}, work_, root_ / "capture");
    EXPECT_EQ(end.code, 2);
    EXPECT_EQ(end.err, "y/script.txt: is there already; give --force to replace it\n");
    EXPECT_EQ(fs::directory_iterator(path("y"))->path().filename(), "script.txt");

    // A disk too small for the project: no file of it, and no folder made for it.
    fs::remove_all(path("y"));
    if (!mountSmallDisk("disk", "16k")) GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
    end = e2e::runTool(kIntrobuild, {"extract", "a.img", "disk/new/project"}, work_,
                       root_ / "capture");
    EXPECT_EQ(end.code, 2);
    EXPECT_EQ(end.err.find("disk/new/project/"), 0u) << end.err;
    EXPECT_NE(end.err.find(": cannot be written (No space left on device)\n"), std::string::npos)
        << end.err;
    EXPECT_TRUE(fs::is_empty(path("disk")));
}

// The devices are made in the test's own folder: the system's are never
// written to.
TEST_F(CarefulFiles, DevicesAreWrittenInPlaceAndAFullDiskOrDeviceIsAnError) {
    fresh();
    if (!mountSmallDisk("disk", "64k")) GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
    // The number pair is that of Linux's /dev/full, where each write fails for lack of space.
    // Making a node needs privileges, which is why the test has already skipped if it could not
    // mount.
    ASSERT_EQ(::mknod(path("full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0);
    ASSERT_EQ(::mknod(path("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    // Written after the mount so that it lies on the small disk. The first case aims at this file,
    // and its old text must outlast the failed write.
    put("disk/kept.wav", "old");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line;
    };
    const std::string full = ": cannot be written (No space left on device)";
    const Case cases[] = {
        {{kRun, "--key-at", "5", "--wav", "disk/kept.wav"}, 2, "introplay: disk/kept.wav" + full},
        {{kRun, "--key-at", "5", "--events", "disk/e.jsonl", "--wav", "disk/w.wav"},
         2,
         "introplay: disk/w.wav" + full},
        {{kRun, "--key-at", "5", "--wav", "full"}, 2, "introplay: full" + full},
        {{"--write-image", "full"}, 2, "introplay: full" + full},
        // A sink takes any number of outputs.
        {{kRun, "--key-at", "1", "--wav", "null", "--events", "null"}, 0, ""},
    };
    // No fresh() between the cases, as the mount is in the way; each case must therefore leave the
    // disk as it found it. The WAV limit of 44739 s for 4 GiB means about 96,000 bytes a second,
    // so 5 s need about 480,000 bytes against 65,536 on the disk.
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const e2e::ToolEnd end = e2e::runTool(kIntroplay, c.args, work_, root_ / "capture");
        EXPECT_EQ(end.code, c.status);
        EXPECT_EQ(end.err, c.line.empty() ? "" : c.line + "\n");
        std::set<std::string> onDisk;
        for (const auto& e : fs::directory_iterator(path("disk")))
            onDisk.insert(e.path().filename().string());
        // The events file of the second case might well fit on the disk, but it has to go too when
        // the sound beside it fails.
        EXPECT_EQ(onDisk, std::set<std::string>{"kept.wav"});
        EXPECT_EQ(slurp("disk/kept.wav"), "old");
    }
    // A tool that renamed a temporary over its output would have turned these into regular files.
    EXPECT_TRUE(fs::is_character_file(path("full")));
    EXPECT_TRUE(fs::is_character_file(path("null")));
}

TEST_F(CarefulFiles, ASignalDuringARunRemovesItsTemporariesAndEndsByThatSignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::set<std::string> base = fresh();
        put("long.wav", "keep");
        base.insert("long.wav");
        e2e::ToolProcess run(kIntroplay,
                             {kRun, "--until", "40000", "--wav", "long.wav", "--events", "e.jsonl",
                              "--screenshot", "39999:s.png"},
                             work_, root_ / "capture");
        // Until the sound's temporary has grown: a file the run holds open in
        // the folder, named or unnamed (O_TMPFILE), seen through its open files.
        const fs::path openFiles = "/proc/" + std::to_string(run.pid()) + "/fd";
        const auto grownTemporary = [&] {
            std::error_code error;
            for (const auto& e : fs::directory_iterator(openFiles, error)) {
                const fs::path target = fs::read_symlink(e.path(), error);
                if (error || target.parent_path() != fs::canonical(work_)) continue;
                if (fs::file_size(e.path(), error) > (1 << 20) && !error) return true;
            }
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        bool grown = false;
        while (!(grown = grownTemporary()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(grown) << "no temporary grew";
        ::kill(run.pid(), signal);
        const e2e::ToolEnd end = run.finish(20s);
        EXPECT_FALSE(end.stopped);
        EXPECT_EQ(end.signal, signal);
        EXPECT_EQ(files(), base);
        EXPECT_EQ(slurp("long.wav"), "keep");
    }
}

TEST_F(CarefulFiles, AStreamOnStandardOutputKeepsItToItself) {
    fresh();
    const e2e::ToolEnd end =
        e2e::runTool(kIntroplay, {kRun, "--key-at", "1", "--wav", "-"}, work_, root_ / "capture");
    ASSERT_EQ(end.code, 0) << end.err;
    // Standard output is a file here, so the header got its sizes at the end.
    ASSERT_GT(end.out.size(), 44u);
    EXPECT_EQ(end.out.substr(0, 4), "RIFF");
    const auto le32 = [&](size_t at) {
        uint32_t v = 0;
        // Goes from the highest byte down: 00 77 01 00 becomes 0x00017700, or 96000. The cast
        // matters where char is signed, as a byte of 0x80 or more would otherwise extend its sign
        // over the whole value.
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(end.out[at + i]);
        return v;
    };
    // In a plain 44-byte WAV header the length of the sound data stands at offset 40, so it must
    // equal all that follows the header. Text mixed into the stream would break the sum.
    EXPECT_EQ(le32(40), end.out.size() - 44);
    // The player's own text went to standard error.
    EXPECT_EQ(end.err, "\rMoonlight Bridge - see you soon!!\n");
}

// A run that fails at its end, or part way, puts none of its outputs in place.
TEST_F(CarefulFiles, ARunCommitsItsOutputsTogetherOrNone) {
    std::set<std::string> base = fresh();
    put("s.png", "old");
    put("w.wav", "old");
    base.insert({"s.png", "w.wav"});
    // Stopped in graphics mode: no text screen, and so nothing at all.
    e2e::ToolEnd end = e2e::runTool(kIntroplay,
                                    {kRun, "--until", "1", "--screenshot", "0.5:s.png", "--wav",
                                     "w.wav", "--events", "e.jsonl", "--text-screen", "t.txt"},
                                    work_, root_ / "capture");
    EXPECT_EQ(end.code, 2);
    EXPECT_EQ(end.err,
              "introplay: t.txt: not written, the display was not in text mode when the run "
              "stopped; no output was written\n");
    // s.png was due at 0.5 s, well before the run failed at its end, so a tool that put each
    // output in place as soon as it was ready would fail the checks here.
    EXPECT_EQ(files(), base);
    EXPECT_EQ(slurp("s.png"), "old");
    EXPECT_EQ(slurp("w.wav"), "old");

    // The same run ended in text mode: all of them.
    end = e2e::runTool(kIntroplay,
                       {kRun, "--key-at", "1", "--screenshot", "0.5:s.png", "--wav", "w.wav",
                        "--events", "e.jsonl", "--text-screen", "t.txt"},
                       work_, root_ / "capture");
    EXPECT_EQ(end.code, 0) << end.err;
    // Only these two names are new. s.png and w.wav were there before, so the listing cannot show
    // that they were replaced and the content has to be read.
    base.insert({"e.jsonl", "t.txt"});
    EXPECT_EQ(files(), base);
    EXPECT_NE(slurp("s.png"), "old");

    // A later screenshot that finds the disk full takes the earlier ones with it.
    if (!mountSmallDisk("disk", "96k")) GTEST_SKIP() << "no tmpfs can be mounted here (not root)";
    end = e2e::runTool(
        kIntroplay,
        {kRun, "--key-at", "9", "--screenshot", "3:disk/a.png", "--screenshot", "4:disk/b.png",
         "--screenshot", "5:disk/c.png", "--screenshot", "6:disk/d.png", "--screenshot",
         "6.5:disk/e.png", "--screenshot", "7:disk/f.png", "--screenshot", "7.5:disk/g.png",
         "--screenshot", "8:disk/h.png"},
        work_, root_ / "capture");
    EXPECT_EQ(end.code, 2);
    EXPECT_NE(end.err.find(": cannot be written (No space left on device)\n"), std::string::npos)
        << end.err;
    EXPECT_TRUE(fs::is_empty(path("disk")));
}

}  // namespace
