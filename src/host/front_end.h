// A front end plays one intro on the PC model and reports how the run ended.
// The headless recorder and the window player are the two; the command line
// picks one and does the rest (the text-screen file, the banner line).
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "host/options.h"
#include "host/text_screen.h"
#include "image/intro_image.h"

namespace host {

struct RunRequest {
    const intro::IntroImage& image;
    const DosScreen& dosScreen;
    const Options& options;
    std::ostream& out;  // what the player writes through DOS goes here
};

struct RunResult {
    bool ended = false;  // the intro ended the process (else --until stopped it)
    uint8_t returnCode = 0;
    uint64_t endNs = 0;
    bool textMode = false;          // the display was in text mode at the end
    std::string textScreen;         // then: the 25 rows as UTF-8, each ended by "\n"
    std::string topRow;             // and row 0, trailing blanks trimmed
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Throws OutputError when an output file cannot be written.
    virtual RunResult run(const RunRequest& request) = 0;
};

std::unique_ptr<FrontEnd> makeHeadlessFrontEnd();
// The window player with sound; null while it is not built in.
std::unique_ptr<FrontEnd> makeWindowFrontEnd();

}  // namespace host
