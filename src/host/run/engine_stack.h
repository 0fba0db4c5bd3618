// A stack of the engine's own, so that a front end can run the intro a slice
// at a time: the engine's code is written as one call that returns only when
// the intro ends, and this is how it is interrupted at the model's waits and
// taken up again, without a thread of its own.
//
// Control strictly alternates: resume() runs the entry function (the first
// time) or goes on from where it last called yield(), and returns when it
// yields again or returns. Nothing runs on the stack between those calls, so
// the caller may look at anything the entry function works on.
//
// The interface is all that depends on how the switch is made: natively a
// ucontext fiber (engine_stack.cpp); a WebAssembly build gives its own
// implementation of this header (emscripten fibers or Asyncify).
#pragma once

#include <exception>
#include <functional>
#include <memory>

namespace host {

class EngineStack {
   public:
    explicit EngineStack(std::function<void()> entry);
    // A stack left while its entry function is under way is freed as it
    // stands: the frames on it are not unwound, so the entry function and
    // what it calls must keep nothing on it that needs a destructor at a
    // point where it yields.
    ~EngineStack();
    EngineStack(const EngineStack&) = delete;
    EngineStack& operator=(const EngineStack&) = delete;

    // From the caller's stack: runs until the entry function yields or
    // returns. Rethrows here whatever the entry function let escape. Does
    // nothing once it has returned.
    void resume();
    // From the entry function (or anything it calls): back to resume()'s caller.
    void yield();

    // The entry function has returned (or thrown).
    bool finished() const;
    // Called on the engine's stack right now.
    bool running() const;

   private:
    struct Fiber;
    std::unique_ptr<Fiber> fiber_;
};

}  // namespace host
