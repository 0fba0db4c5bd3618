#include "host/files/output_cleanup.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace host {

namespace {

// The registry: slots in blocks that are made as needed and never freed, so
// a handler can walk them at any moment. A slot's state says whether its
// name is complete; the handler touches only complete names.
enum SlotState : int { kFree = 0, kFilling = 1, kHeld = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    // The name, in storage of the slot's own that is never freed: a handler
    // on another thread may be reading it. A longer name gets new storage.
    std::atomic<char*> path{nullptr};
    size_t room = 0;
};

constexpr int kSlotsPerBlock = 64;

struct Block {
    Slot slots[kSlotsPerBlock];
    std::atomic<Block*> next{nullptr};
};

Block firstBlock;
std::mutex growing;  // taken only to add a block, never by the handler
// No slot before this one is free: a run that holds thousands of names
// (a screenshot of every refresh) claims each without walking the others.
std::atomic<int> firstFree{0};

std::vector<std::unique_ptr<char[]>>& retired() {
    static std::vector<std::unique_ptr<char[]>> names;
    return names;
}

// The block of slots from `index` on, made if it is not there yet.
Block& blockOf(int index) {
    Block* block = &firstBlock;
    for (int i = index / kSlotsPerBlock; i > 0; --i) {
        if (!block->next.load()) {
            const std::lock_guard lock(growing);
            if (!block->next.load()) block->next.store(new Block);
        }
        block = block->next.load();
    }
    return *block;
}

Slot& slotAt(int index) { return blockOf(index).slots[index % kSlotsPerBlock]; }

// A free slot, marked as being filled.
int claimSlot() {
    for (int index = firstFree.load();; ++index) {
        int expected = kFree;
        if (slotAt(index).state.compare_exchange_strong(expected, kFilling)) {
            int seen = firstFree.load();
            while (seen <= index && !firstFree.compare_exchange_weak(seen, index + 1)) {
            }
            return index;
        }
    }
}

void freeSlot(int index) {
    slotAt(index).state.store(kFree);
    int seen = firstFree.load();
    while (seen > index && !firstFree.compare_exchange_weak(seen, index)) {
    }
}

void removeHeldTemporaries() {
    for (Block* block = &firstBlock; block; block = block->next.load()) {
        for (Slot& slot : block->slots)
            if (slot.state.load() == kHeld) ::unlink(slot.path.load());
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
    if (slot.room < path.size() + 1) {
        slot.room = std::max<size_t>(path.size() + 1, 128);
        // The old storage stays, as said above, in the keeping of `retired`.
        if (char* old = slot.path.exchange(new char[slot.room])) retired().emplace_back(old);
    }
    std::memcpy(slot.path.load(), path.c_str(), path.size() + 1);
    slot.state.store(kHeld);
}

void TemporaryName::release() {
    if (slot_ >= 0) freeSlot(slot_);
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
