// The native engine stack: a ucontext fiber on a stack of its own with a
// guard page below it.
//
// The switch is getcontext + setcontext rather than swapcontext: the address
// sanitizer intercepts swapcontext and prints a warning on first use, which
// would change what the sanitized player writes to standard error. Under the
// sanitizer every switch is announced to it (the fiber annotations), so that
// it knows which stack is in use.
#include "host/run/engine_stack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define INTRO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INTRO_ASAN 1
#endif
#endif
#ifdef INTRO_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace host {

namespace {

// As much as a thread gets by default: the engine's calls nest only a few
// dozen frames deep, but the observers it calls (PNG and video encoders) run
// on this stack too, and frames under the sanitizer are several times
// larger. Pages are only committed when touched.
constexpr size_t kStackBytes = size_t{8} << 20;

void announceSwitch([[maybe_unused]] void** fakeStackSave, [[maybe_unused]] const void* bottom,
                    [[maybe_unused]] size_t size) {
#ifdef INTRO_ASAN
    __sanitizer_start_switch_fiber(fakeStackSave, bottom, size);
#endif
}

void switched([[maybe_unused]] void* fakeStack, [[maybe_unused]] const void** oldBottom,
              [[maybe_unused]] size_t* oldSize) {
#ifdef INTRO_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, oldBottom, oldSize);
#endif
}

// Saves the running context in `from` and continues `to`; returns when
// `from` is continued. getcontext returns a second time then, which the
// flag on this frame tells apart.
void switchContext(ucontext_t& from, const ucontext_t& to) {
    volatile bool resumed = false;
    if (getcontext(&from) != 0) std::abort();
    if (resumed) return;
    resumed = true;
    setcontext(&to);
    std::abort();  // setcontext returns only on failure
}

}  // namespace

struct EngineStack::Fiber {
    std::function<void()> entry;
    ucontext_t caller{};
    ucontext_t engine{};
    void* mapping = nullptr;
    size_t mappingBytes = 0;
    char* stack = nullptr;  // its lowest address, above the guard page
    bool finished = false;
    bool running = false;
    std::exception_ptr error;

    // The sanitizer's bookkeeping: each side's fake stack, and the caller's
    // stack as the sanitizer reported it.
    void* callerFakeStack = nullptr;
    void* engineFakeStack = nullptr;
    const void* callerBottom = nullptr;
    size_t callerSize = 0;

    static void start(unsigned high, unsigned low) {
        auto* self = reinterpret_cast<Fiber*>(static_cast<uintptr_t>(high) << 32 | low);
        switched(nullptr, &self->callerBottom, &self->callerSize);
        try {
            self->entry();
        } catch (...) {
            self->error = std::current_exception();
        }
        self->finished = true;
        // The last switch: the sanitizer may forget this stack's fake frames.
        announceSwitch(nullptr, self->callerBottom, self->callerSize);
        setcontext(&self->caller);
        std::abort();
    }

    void enter() {
        running = true;
        announceSwitch(&callerFakeStack, stack, kStackBytes);
        switchContext(caller, engine);
        switched(callerFakeStack, nullptr, nullptr);
        running = false;
    }

    void leave() {
        announceSwitch(&engineFakeStack, callerBottom, callerSize);
        switchContext(engine, caller);
        switched(engineFakeStack, &callerBottom, &callerSize);
    }
};

EngineStack::EngineStack(std::function<void()> entry) : fiber_(std::make_unique<Fiber>()) {
    Fiber& f = *fiber_;
    f.entry = std::move(entry);
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    f.mappingBytes = kStackBytes + page;
    f.mapping = mmap(nullptr, f.mappingBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (f.mapping == MAP_FAILED) throw std::bad_alloc();
    // A stack that overflows faults on the guard page instead of writing
    // over whatever lies below.
    if (mprotect(f.mapping, page, PROT_NONE) != 0) {
        munmap(f.mapping, f.mappingBytes);
        throw std::bad_alloc();
    }
    f.stack = static_cast<char*>(f.mapping) + page;
    if (getcontext(&f.engine) != 0) {
        munmap(f.mapping, f.mappingBytes);
        throw std::runtime_error("no context for the engine's stack");
    }
    f.engine.uc_stack.ss_sp = f.stack;
    f.engine.uc_stack.ss_size = kStackBytes;
    f.engine.uc_link = nullptr;
    const auto address = reinterpret_cast<uintptr_t>(&f);
    makecontext(&f.engine, reinterpret_cast<void (*)()>(&Fiber::start), 2,
                static_cast<unsigned>(address >> 32), static_cast<unsigned>(address & 0xFFFFFFFFu));
}

EngineStack::~EngineStack() {
    Fiber& f = *fiber_;
#ifdef INTRO_ASAN
    // Frames left on the stack leave their poisoned red zones behind.
    ASAN_UNPOISON_MEMORY_REGION(f.stack, kStackBytes);
#endif
    munmap(f.mapping, f.mappingBytes);
}

void EngineStack::resume() {
    Fiber& f = *fiber_;
    if (f.running) throw std::logic_error("EngineStack::resume on the engine's own stack");
    if (f.finished) return;
    f.enter();
    if (f.finished && f.error) std::rethrow_exception(std::exchange(f.error, nullptr));
}

void EngineStack::yield() {
    Fiber& f = *fiber_;
    if (!f.running) throw std::logic_error("EngineStack::yield outside the engine's stack");
    f.leave();
}

bool EngineStack::finished() const { return fiber_->finished; }
bool EngineStack::running() const { return fiber_->running; }

}  // namespace host
