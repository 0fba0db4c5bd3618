// A DOS program run in DOSBox as the DOSBox tests need it: an X server of
// its own (Xvfb), a configuration written for the run (SDL's dummy audio, a
// folder of the test's own as drive C:, the program's standard output in a
// file, then the text screen written out by SCREEN.COM and DOSBox gone, the
// interrupt vectors written out by VECTORS.COM before and after),
// keys sent with xdotool, and DOSBox's own exact captures: Ctrl+F5 writes the
// emulated screen as a PNG, Ctrl+F6 starts and stops a WAV of its sound.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/x_display.h"
#include "support/file_bytes.h"

namespace dosbox_run {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline bool dosboxAvailable() { return e2e_x::onPath("dosbox") && e2e_x::onPath("Xvfb") && e2e_x::onPath("xdotool"); }

class DosboxRun {
   public:
    // Runs `program` (as C:\PROG.EXE) at `cycles` ("max" or a number).
    DosboxRun(const fs::path& dir, const fs::path& program, const std::string& cycles = "max")
        : dir_(dir), x_(dir) {
        fs::create_directories(drive());
        fs::create_directories(captures());
        fs::copy_file(program, drive() / "PROG.EXE", fs::copy_options::overwrite_existing);
        for (const auto& [source, com] : {std::pair{"screen_dump.asm", "SCREEN.COM"}, std::pair{"vectors.asm", "VECTORS.COM"}})
            if (std::system(("nasm -f bin '" + std::string(INTRO_SOURCE_DIR) + "/tests/dos/" + source + "' -o '" +
                             (drive() / com).string() + "'")
                                .c_str()) != 0)
                return;
        if (!x_.running()) return;
        std::ofstream conf(dir / "dosbox.conf");
        conf << "[sdl]\noutput=surface\n"
             << "[dosbox]\nmachine=svga_s3\nmemsize=16\ncaptures=" << captures().string() << "\n"
             << "[cpu]\ncore=normal\ncputype=auto\ncycles=" << cycles << "\n"
             << "[mixer]\nrate=44100\n[speaker]\npcspeaker=true\n"
             << "[autoexec]\n@echo off\nmount c \"" << drive().string() << "\"\nc:\n"
             << "VECTORS.COM > BEFORE.TXT\n"
             << "PROG.EXE > OUT.TXT\n"
             // DOSBox opens a line's redirection before it weighs the IF:
             // each line its own file, of which only one gets the text.
             << "if errorlevel 1 echo 1 > RC1.TXT\n"
             << "if not errorlevel 1 echo 0 > RC0.TXT\n"
             << "SCREEN.COM > SCREEN.TXT\n"
             << "VECTORS.COM > AFTER.TXT\n"
             << "exit\n";
        conf.close();
        pid_ = x_.start({"dosbox", "-conf", (dir / "dosbox.conf").string()}, dir, "dosbox");
        // The title names the program once it runs; keys sent before DOSBox
        // is that far can go unheard.
        if (pid_ > 0 && !x_.waitForWindow("Program: *PROG", dir)) stop();
    }
    ~DosboxRun() { stop(); }
    bool running() const { return pid_ > 0; }

    // Keys in xdotool's names ("space", "ctrl+F5"; several parted by
    // spaces go one after the other) to DOSBox's window.
    bool key(const std::string& keys) const {
        std::vector<std::string> args = {"xdotool", "search", "--name", "DOSBox", "key", "--window", "%1"};
        std::istringstream each(keys);
        for (std::string k; each >> k;) args.push_back(k);
        return x_.run(args, dir_) == 0;
    }
    // DOSBox's capture of the screen as it stands (named after the program
    // running, numbered on); empty when none came. A key the window missed
    // is sent again.
    fs::path capture() {
        const size_t before = files(".png").size();
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!key("ctrl+F5")) return {};
            // DOSBox writes it at its next frame, the file whole once it has a size.
            if (e2e_x::waitUntil([&] { return files(".png").size() > before; }, 3s)) break;
        }
        const std::vector<fs::path> shots = files(".png");
        if (shots.size() <= before) return {};
        e2e_x::waitUntil([&] { return fs::file_size(shots.back()) > 0; }, 3s);
        std::this_thread::sleep_for(100ms);
        return shots.back();
    }
    // Ctrl+F6 starts the wave capture (the file appears at once) and, pressed
    // again, ends it.
    bool startWave() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!key("ctrl+F6")) return false;
            if (e2e_x::waitUntil([&] { return !files(".wav").empty(); }, 3s)) return true;
        }
        return false;
    }
    bool stopWave() const { return key("ctrl+F6"); }
    fs::path wave() const {
        const std::vector<fs::path> waves = files(".wav");
        return waves.empty() ? fs::path{} : waves.front();
    }

    // DOSBox has ended by itself (the autoexec's exit) within `timeout`.
    bool ended(std::chrono::milliseconds timeout) {
        if (pid_ <= 0) return false;
        const int status = e2e_x::waitFor(pid_, timeout);
        pid_ = -1;
        return status == 0;
    }
    // What the program wrote to standard output, its exit code as the batch
    // saw it ("0" or "1"), and the text screen after it.
    std::string out() const { return test_files::slurp(drive() / "OUT.TXT"); }
    std::string exitCode() const {
        const std::string rc = test_files::slurp(drive() / "RC0.TXT") + test_files::slurp(drive() / "RC1.TXT");
        return rc.substr(0, rc.find_first_of(" \r\n"));
    }
    std::string textScreen() const { return test_files::slurp(drive() / "SCREEN.TXT"); }
    // The vectors the program takes (08h, 09h, 0Dh, 1Ch, 23h) before it ran
    // and after it ended, one "NN SSSS:OOOO" line each.
    std::string vectorsBefore() const { return test_files::slurp(drive() / "BEFORE.TXT"); }
    std::string vectorsAfter() const { return test_files::slurp(drive() / "AFTER.TXT"); }
    std::string log() const { return test_files::slurp(dir_ / "dosbox.out") + test_files::slurp(dir_ / "dosbox.err"); }

   private:
    fs::path drive() const { return dir_ / "c"; }
    fs::path captures() const { return dir_ / "capture"; }
    // The captures of one kind, in the order of their names.
    std::vector<fs::path> files(const std::string& extension) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(captures()))
            if (entry.path().extension() == extension) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            e2e_x::waitFor(pid_, 5s);
        }
        pid_ = -1;
    }

    fs::path dir_;
    e2e_x::XServer x_;
    pid_t pid_ = -1;
};

}  // namespace dosbox_run
