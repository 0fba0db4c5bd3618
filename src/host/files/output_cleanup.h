// The temporary files outputs are written to before they are put in place,
// and their removal when the process is told to stop. On SIGINT, SIGTERM,
// SIGHUP or SIGPIPE every temporary still registered is removed, the files
// already at the outputs' paths stay as they were, and the process ends by
// the signal itself, so its parent sees the conventional status (a shell
// shows 128 + the signal's number: 130, 143, 129, 141).
#pragma once

#include <csignal>
#include <initializer_list>
#include <string>

namespace host {

// A temporary file's name, registered from the moment it exists until it is
// renamed into place or removed. Safe to use from a signal handler's point
// of view: the handler only ever reads the registry.
class TemporaryName {
   public:
    TemporaryName() = default;
    ~TemporaryName() { release(); }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    // Registers `path`: a signal from now on removes that file.
    void hold(const std::string& path);
    // The file is no longer this program's to remove (renamed, or removed).
    void release();
    const std::string& path() const { return path_; }

   private:
    int slot_ = -1;
    std::string path_;
};

// Installs the removal of temporaries on these signals (all four when none
// are named). The window player leaves SIGINT and SIGTERM to its own
// handling, which closes the window and ends the run as a close.
void removeTemporariesOnSignals(std::initializer_list<int> signals = {SIGINT, SIGTERM, SIGHUP,
                                                                      SIGPIPE});

// Blocks those signals while it lives (and delivers any that came when it
// ends): a group of renames is then never cut in the middle.
class SignalsHeld {
   public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

   private:
    sigset_t previous_{};
};

}  // namespace host
