// The engine's stack on WebAssembly (host/run/engine_stack.h), which has no way
// of its own to switch stacks: emscripten's fibers, built on Asyncify. A
// switch unwinds the running call chain into a buffer and rewinds the other
// one from its buffer, so every function that can be on the engine's stack
// at a yield() is instrumented; docs/web.md gives what that costs.
//
// The page's side is wherever resume() is called from (one of the page's
// calls into the module); each resume() takes it as it stands.
#include <emscripten/fiber.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "host/run/engine_stack.h"

namespace host {

namespace {
// The C stack of the engine and what its observers do on it.
constexpr size_t kStackBytes = size_t{1} << 20;
// Room for the unwound frames of each side: the page's side is a few frames
// (its call into the run), the engine's its deepest call chain at a wait.
constexpr size_t kCallerUnwindBytes = 16 * 1024;
constexpr size_t kEngineUnwindBytes = 256 * 1024;
}  // namespace

struct EngineStack::Fiber {
    std::function<void()> entry;
    std::vector<char> stack = std::vector<char>(kStackBytes);
    std::vector<char> callerUnwind = std::vector<char>(kCallerUnwindBytes);
    std::vector<char> engineUnwind = std::vector<char>(kEngineUnwindBytes);
    emscripten_fiber_t caller{};
    emscripten_fiber_t engine{};
    bool finished = false;
    bool running = false;
    std::exception_ptr error;

    static void start(void* self) {
        Fiber& f = *static_cast<Fiber*>(self);
        try {
            f.entry();
        } catch (...) {
            f.error = std::current_exception();
        }
        f.finished = true;
        // A fiber never returns: back to the caller for good.
        emscripten_fiber_swap(&f.engine, &f.caller);
    }
};

EngineStack::EngineStack(std::function<void()> entry) : fiber_(std::make_unique<Fiber>()) {
    Fiber& f = *fiber_;
    f.entry = std::move(entry);
    emscripten_fiber_init(&f.engine, &Fiber::start, &f, f.stack.data(), f.stack.size(),
                          f.engineUnwind.data(), f.engineUnwind.size());
}

// The stack and the frames on it are freed as they stand (see the header).
EngineStack::~EngineStack() = default;

void EngineStack::resume() {
    Fiber& f = *fiber_;
    if (f.running) throw std::logic_error("EngineStack::resume on the engine's own stack");
    if (f.finished) return;
    emscripten_fiber_init_from_current_context(&f.caller, f.callerUnwind.data(),
                                               f.callerUnwind.size());
    f.running = true;
    emscripten_fiber_swap(&f.caller, &f.engine);
    f.running = false;
    if (f.finished && f.error) std::rethrow_exception(std::exchange(f.error, nullptr));
}

void EngineStack::yield() {
    Fiber& f = *fiber_;
    if (!f.running) throw std::logic_error("EngineStack::yield outside the engine's stack");
    emscripten_fiber_swap(&f.engine, &f.caller);
}

bool EngineStack::finished() const { return fiber_->finished; }
bool EngineStack::running() const { return fiber_->running; }

}  // namespace host
