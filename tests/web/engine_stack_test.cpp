// The engine's stack as built for WebAssembly (emscripten's fibers), run by
// node: each case drives code on an EngineStack the way the page drives the
// engine through the Session.
#include "host/run/engine_stack.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Raised by each failed check and read by main for the last line printed and the exit status. A
// failed check does not stop its case, so one run can report several.
int failures = 0;

void expect(bool ok, const char* what, int line) {
    if (ok) return;
    std::printf("FAILED (line %d): %s\n", line, what);
    ++failures;
}
// A macro, so that the report carries the condition's own text and the line of the check, not of
// expect.
#define EXPECT(condition) expect((condition), #condition, __LINE__)

// The engine's shape: its waits are virtual calls deep in a call chain.
struct Wait {
    virtual ~Wait() = default;
    virtual void wait() = 0;
};

// The stack must be set before the first resume, since wait() uses it unchecked. The cases set it
// after building the stack, whose code already refers to this object.
struct YieldingWait : Wait {
    host::EngineStack* stack = nullptr;
    void wait() override { stack->yield(); }
};

// Only the deepest call waits, so every frame is live across the switch. Values are recorded on
// the way back up, deepest first: depth 2 gives the trail 1, 8, 15 and returns 24.
int deepSum(Wait& w, int depth, std::vector<int>& trail) {
    const int mine = depth * 7 + 1;  // a local that must survive the switch
    if (depth == 0) {
        w.wait();
        trail.push_back(mine);
        return mine;
    }
    const int below = deepSum(w, depth - 1, trail);
    trail.push_back(mine);
    return below + mine;
}

void slicesRunInOrder() {
    std::vector<std::string> log;
    // Filled in once the stack exists. The code reads it only when it runs, which is at the first
    // resume.
    host::EngineStack* self = nullptr;
    host::EngineStack stack([&] {
        for (int i = 0; i < 3; ++i) {
            log.push_back("work " + std::to_string(i));
            self->yield();
        }
        log.push_back("done");
    });
    self = &stack;
    EXPECT(log.empty());  // nothing runs before the first resume
    for (int i = 0; i < 3; ++i) {
        stack.resume();
        log.push_back("host " + std::to_string(i));
        EXPECT(!stack.finished());
    }
    // The third yield left the code inside its loop, so a fourth resume is needed to log "done"
    // and return.
    stack.resume();
    EXPECT(stack.finished());
    stack.resume();  // after the end: nothing
    const std::vector<std::string> want = {"work 0", "host 0", "work 1", "host 1",
                                           "work 2", "host 2", "done"};
    EXPECT(log == want);
}

void deepFramesKeepTheirLocals() {
    YieldingWait w;
    std::vector<int> trail;
    int sum = 0;
    host::EngineStack stack([&] { sum = deepSum(w, 200, trail); });
    w.stack = &stack;
    stack.resume();
    EXPECT(trail.empty() && !stack.finished());
    stack.resume();
    EXPECT(stack.finished());
    int want = 0;
    // For depths 0 to 200 this is 7 * 20100 + 201 = 140901.
    for (int d = 0; d <= 200; ++d) want += d * 7 + 1;
    EXPECT(sum == want);
    EXPECT(trail.size() == 201 && trail.front() == 1 && trail.back() == 200 * 7 + 1);
}

void largeFramesFitTheStack() {
    host::EngineStack* self = nullptr;
    unsigned checksum = 0;
    host::EngineStack stack([&] {
        // This 256 KiB lives in the code's own frame and is filled before the switch and summed
        // after it, so a stack that is too small or not kept whole changes the checksum.
        unsigned char block[256 * 1024];
        for (size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<unsigned char>(i * 31);
        self->yield();
        for (size_t i = 0; i < sizeof block; ++i) checksum += block[i];
    });
    self = &stack;
    stack.resume();
    stack.resume();
    unsigned want = 0;
    for (size_t i = 0; i < 256 * 1024; ++i) want += static_cast<unsigned char>(i * 31);
    EXPECT(stack.finished() && checksum == want);
}

struct Ended {
    int code;
};

void anExceptionLeavesThroughResumeOnce() {
    YieldingWait w;
    std::vector<int> trail;
    host::EngineStack stack([&] {
        deepSum(w, 20, trail);
        throw Ended{7};
    });
    w.stack = &stack;
    stack.resume();
    // A value the code does not throw, so that a resume that returns normally fails the check
    // below.
    int code = -1;
    try {
        stack.resume();
    } catch (const Ended& e) {
        code = e.code;
    }
    EXPECT(code == 7);
    EXPECT(stack.finished());
    // The exception is delivered by the resume during which it was thrown; a later one does
    // nothing, as after a normal end.
    bool threwAgain = false;
    try {
        stack.resume();
    } catch (...) {
        threwAgain = true;
    }
    EXPECT(!threwAgain);
}

// The try block is entered in one resume and the throw comes in the next, so the handler must
// still be found after the stack was left and re-entered.
void exceptionsInsideTheCodeCrossSwitches() {
    host::EngineStack* self = nullptr;
    std::string caught;
    host::EngineStack stack([&] {
        try {
            self->yield();
            throw std::runtime_error("after a switch");
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        // Stops the code once more after the handler, so that the case sees it caught the
        // exception and is still able to go on.
        self->yield();
    });
    self = &stack;
    stack.resume();
    stack.resume();
    EXPECT(caught == "after a switch" && !stack.finished());
    stack.resume();
    EXPECT(stack.finished());
}

void destroyingAStackFreesItAsItStands() {
    int destroyed = 0;
    struct Guard {
        int& count;
        ~Guard() { ++count; }
    };
    bool ranOn = false;
    {
        // The inner scope destroys the stack while its code is suspended in yield, with the guard
        // still alive in its frame.
        host::EngineStack* self = nullptr;
        host::EngineStack stack([&] {
            Guard guard{destroyed};
            self->yield();
            ranOn = true;
        });
        self = &stack;
        stack.resume();
    }
    EXPECT(!ranOn);          // nothing more of it runs
    // So code dropped while suspended cannot count on its destructors to release what it holds.
    EXPECT(destroyed == 0);  // and its frames are not unwound
    bool ran = false;
    {
        host::EngineStack never([&] { ran = true; });
    }
    EXPECT(!ran);
}

// A yield from outside the code and a resume from within it both throw std::logic_error, and
// neither spoils the stack: it still runs to its end afterwards.
void misuseIsRefused() {
    host::EngineStack* self = nullptr;
    bool resumeRefused = false, sawRunning = false;
    host::EngineStack stack([&] {
        sawRunning = self->running();
        try {
            // Caught inside the code, since otherwise the error would leave through the outer
            // resume and end the case.
            self->resume();
        } catch (const std::logic_error&) {
            resumeRefused = true;
        }
    });
    self = &stack;
    bool yieldRefused = false;
    try {
        stack.yield();
    } catch (const std::logic_error&) {
        yieldRefused = true;
    }
    EXPECT(!stack.running());
    stack.resume();
    EXPECT(sawRunning && resumeRefused && yieldRefused && stack.finished() && !stack.running());
}

void twoStacksTakeTurns() {
    std::string log;
    host::EngineStack* a = nullptr;
    host::EngineStack* b = nullptr;
    host::EngineStack first([&] {
        // The comma makes the append and the yield one loop body, so each resume adds one letter.
        for (char c : std::string("ace")) log += c, a->yield();
    });
    host::EngineStack second([&] {
        for (char c : std::string("bdf")) log += c, b->yield();
    });
    a = &first;
    b = &second;
    // Each round adds one letter from either stack: ab, cd, ef. Both are then still suspended in
    // their last yield and are destroyed that way.
    for (int i = 0; i < 3; ++i) first.resume(), second.resume();
    EXPECT(log == "abcdef");
}

}  // namespace

int main() {
    slicesRunInOrder();
    deepFramesKeepTheirLocals();
    largeFramesFitTheStack();
    anExceptionLeavesThroughResumeOnce();
    exceptionsInsideTheCodeCrossSwitches();
    destroyingAStackFreesItAsItStands();
    misuseIsRefused();
    twoStacksTakeTurns();
    // The message for success has no place for the count, and printf ignores the spare argument.
    std::printf(failures ? "%d failed\n" : "all passed\n", failures);
    return failures ? 1 : 0;
}
