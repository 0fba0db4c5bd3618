/*
 * Hands the arguments after the program name to runIntroplay, whose result becomes the exit code.
 */
#include <iostream>

#include "host/introplay_app.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return host::runIntroplay(args, std::cout, std::cerr);
}
