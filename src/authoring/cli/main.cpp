// introbuild: makes, checks, unpacks and packages intro images.
//
//   introbuild new DIR                      a project to start from
//   introbuild build MANIFEST -o IMAGE      the image of a project
//   introbuild check MANIFEST|IMAGE         every finding, one a line
//   introbuild extract IMAGE DIR            a project that builds the image again
//   introbuild standalone IMAGE -o PROGRAM  a player that plays the image
//   introbuild preview MANIFEST             the intro in a window, rebuilt as it is saved
//
// Exit status: 0 nothing found, 1 findings, 2 unusable input or usage.
#include <iostream>
#include <string>
#include <vector>

#include "authoring/cli/commands.h"
#include "host/cli/tool_guard.h"
#ifdef INTRO_WINDOW
#include "host/cli/front_ends.h"
#include "host/window/window_front_end.h"
#endif

int main(int argc, char** argv) {
#ifdef INTRO_WINDOW
    host::addFrontEnd("window", host::window::makeWindowFrontEnd);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    return host::runGuarded("introbuild", std::cerr, [&] {
        return intro::authoring::runIntrobuild(args, argc > 0 ? argv[0] : "introbuild", std::cout,
                                               std::cerr);
    });
}
