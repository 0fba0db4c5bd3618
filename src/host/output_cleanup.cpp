#include "host/output_cleanup.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace host {

namespace {

// The registry: slots in blocks that are made as needed and never freed, so
// a handler can walk them at any moment. A slot's state says whether its
// name is complete; the handler touches only complete names.
enum SlotState : int { kFree = 0, kFilling = 1, kHeld = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

constexpr int kSlotsPerBlock = 32;

struct Block {
    Slot slots[kSlotsPerBlock];
    std::atomic<Block*> next{nullptr};
};

Block firstBlock;
std::mutex growing;  // taken only to add a block, never by the handler

Slot& slotAt(int index) {
    Block* block = &firstBlock;
    for (int i = index / kSlotsPerBlock; i > 0; --i) block = block->next.load();
    return block->slots[index % kSlotsPerBlock];
}

// A free slot, marked as being filled.
int claimSlot() {
    int index = 0;
    for (Block* block = &firstBlock;; block = block->next.load()) {
        for (Slot& slot : block->slots) {
            int expected = kFree;
            if (slot.state.compare_exchange_strong(expected, kFilling)) return index;
            ++index;
        }
        if (!block->next.load()) {
            const std::lock_guard lock(growing);
            if (!block->next.load()) block->next.store(new Block);
        }
    }
}

void removeHeldTemporaries() {
    for (Block* block = &firstBlock; block; block = block->next.load()) {
        for (Slot& slot : block->slots)
            if (slot.state.load() == kHeld) ::unlink(slot.path);
    }
}

extern "C" void onStopSignal(int signal) {
    removeHeldTemporaries();
    // End as the signal ends a process, so the parent sees which it was.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&set, s);
    return set;
}

}  // namespace

void TemporaryName::hold(const std::string& path) {
    release();
    path_ = path;
    if (path.size() >= PATH_MAX) return;  // no file can have such a name
    slot_ = claimSlot();
    Slot& slot = slotAt(slot_);
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(kHeld);
}

void TemporaryName::release() {
    if (slot_ >= 0) slotAt(slot_).state.store(kFree);
    slot_ = -1;
    path_.clear();
}

void removeTemporariesOnSignals(std::initializer_list<int> signals) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // While one signal is handled the others wait: the registry is walked once.
    action.sa_mask = stopSignals();
    for (const int s : signals) {
        // A signal the parent chose to ignore (nohup, a shell's background job)
        // stays ignored.
        struct sigaction before {};
        if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
}

SignalsHeld::SignalsHeld() {
    const sigset_t set = stopSignals();
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

SignalsHeld::~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace host
