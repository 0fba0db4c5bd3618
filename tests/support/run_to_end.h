// Plays the intro to the end of the process and gives its return code; a
// runIntro that returns instead is a test failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core/run_intro.h"

namespace testing_pc {

inline uint8_t runToEnd(intro::Player& player) {
    try {
        intro::runIntro(player);
    } catch (const pc::ProcessEnded& end) {
        return end.returnCode;
    }
    ADD_FAILURE() << "runIntro returned";
    return 0xFF;
}

}  // namespace testing_pc
