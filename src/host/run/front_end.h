// A front end plays one intro and reports how the run ended: a loop over a
// Session (headless, the window player). The command line picks one by name
// (host/cli/front_ends.h) and does the rest (the text-screen file, the banner
// line).
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "host/run/run_options.h"
#include "host/run/session.h"
#include "host/run/text_screen.h"
#include "image/intro_image.h"

namespace host {

class LiveSource;

struct RunRequest {
    const intro::IntroImage& image;
    const DosScreen& dosScreen;
    const Options& options;
    std::ostream& out;  // what the player writes through DOS goes here
    // Set: the window plays the image again from the same moment whenever
    // its files change (--reload, introbuild preview).
    LiveSource* live = nullptr;
};

struct RunResult {
    bool ended = false;  // the intro ended the process (else --until stopped it)
    uint8_t returnCode = 0;
    uint64_t endNs = 0;
    bool textMode = false;   // the display was in text mode at the end
    std::string textScreen;  // then: the 25 rows as UTF-8, each ended by "\n"
    std::string topRow;      // and row 0, trailing blanks trimmed
};

class FrontEnd {
   public:
    virtual ~FrontEnd() = default;
    // Throws OutputError when an output file cannot be written.
    virtual RunResult run(const RunRequest& request) = 0;
};

// The Session of a request: its image, its DOS screen and its --key-at keys.
std::unique_ptr<Session> startSession(const RunRequest& request);
// How the run of a Session ended (it ends at endNs).
RunResult resultOf(const Session& session, uint64_t endNs);

}  // namespace host
