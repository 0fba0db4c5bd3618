/*
 * Checks a stack on which a function takes turns with its caller: resume() runs the entry until it
 * yields, returns or throws, and the next resume() carries on after the yield. Each entry reaches
 * its own stack through a `self` pointer, which has to be set between construction and the first
 * resume().
 */
#include "host/run/engine_stack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using host::EngineStack;

TEST(EngineStackTest, TheEntryAndItsCallerTakeTurns) {
    std::vector<int> order;
    EngineStack* self = nullptr;
    // Deep enough that a frame or two of the engine's size would not do.
    const auto nested = [&](auto& again, int depth) -> void {
        volatile char frame[256] = {};
        frame[0] = static_cast<char>(depth);
        if (depth > 0) return again(again, depth - 1);
        self->yield();
        // Reads 0 back from the deepest frame, so 3 is recorded only if that local outlived the
        // switch. The caller has pushed 4 by then, hence 4 before 3 in the expected order.
        order.push_back(frame[0] + 3);
    };
    EngineStack stack([&] {
        order.push_back(1);
        EXPECT_TRUE(self->running());
        self->yield();
        nested(nested, 500);
        order.push_back(5);
    });
    self = &stack;
    order.push_back(0);
    stack.resume();
    EXPECT_FALSE(stack.running());
    order.push_back(2);
    stack.resume();
    order.push_back(4);
    EXPECT_FALSE(stack.finished());
    stack.resume();
    EXPECT_TRUE(stack.finished());
    stack.resume();  // nothing more to run
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 4, 3, 5}));
}

TEST(EngineStackTest, WhatTheEntryThrowsComesOutOfResume) {
    EngineStack* self = nullptr;
    EngineStack stack([&] {
        self->yield();
        throw std::runtime_error("disk full");
    });
    self = &stack;
    stack.resume();
    try {
        stack.resume();
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "disk full");
    }
    // An exception ends the entry as a return does, and it is delivered once: the next resume()
    // throws nothing.
    EXPECT_TRUE(stack.finished());
    EXPECT_NO_THROW(stack.resume());
}

TEST(EngineStackTest, SwitchesFromTheWrongSideAreRefusedAndAStackCanBeLeftMidWay) {
    bool ranOn = false;
    EngineStack* self = nullptr;
    {
        EngineStack stack([&] {
            EXPECT_THROW(self->resume(), std::logic_error);
            self->yield();
            ranOn = true;
        });
        self = &stack;
        EXPECT_THROW(stack.yield(), std::logic_error);
        stack.resume();
        EXPECT_FALSE(stack.finished());
    }
    // Destroying the suspended stack must not run the rest of its entry.
    EXPECT_FALSE(ranOn);
}

}  // namespace
