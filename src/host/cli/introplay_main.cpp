// introplay: the command line over the front ends and outputs this build has.
#include <iostream>

#include "host/cli/introplay_app.h"
#include "host/cli/tool_guard.h"
#include "host/outputs/run_recording.h"
#include "host/record/session_recording.h"
#ifdef INTRO_WINDOW
#include "host/cli/front_ends.h"
#include "host/window/window_front_end.h"
#endif

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    host::installRecorder(host::record::recordRun);
#ifdef INTRO_WINDOW
    // Registered before the run because play looks "window" up by name. In a build without
    // INTRO_WINDOW the lookup gives null, and a run without --headless ends with a message and
    // status 2.
    host::addFrontEnd("window", host::window::makeWindowFrontEnd);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    return host::runGuarded("introplay", std::cerr,
                            [&] { return host::runIntroplay(args, std::cout, std::cerr); });
}
