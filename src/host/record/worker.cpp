/*
 * Runs posted tasks on one thread, with a mutex guarding the queue and flags. One condition
 * variable serves posters, waiters and the thread, so each change wakes them all and each checks
 * its own condition again.
 */
#include "host/record/worker.h"

namespace host::record {

// With a capacity of 0, post() would wait for room for ever, so it becomes 1.
Worker::Worker(size_t capacity) : capacity_(capacity ? capacity : 1), thread_([this] { work(); }) {}

Worker::~Worker() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Worker::post(std::function<void()> task) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return error_ || tasks_.size() < capacity_; });
        if (error_) std::rethrow_exception(error_);
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
}

void Worker::wait() {
    std::unique_lock lock(mutex_);
    // The queue is already empty while the last task runs; busy_ covers that gap.
    changed_.wait(lock, [&] { return error_ || (tasks_.empty() && !busy_); });
    if (error_) std::rethrow_exception(error_);
}

void Worker::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
        if (stop_) return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        lock.unlock();
        changed_.notify_all();  // room for the next
        std::exception_ptr error;
        try {
            task();
        } catch (...) {
            error = std::current_exception();
        }
        // Done before busy_ is cleared, so the task's captures are gone by the time wait()
        // returns.
        task = nullptr;  // what it holds goes here, off the lock
        lock.lock();
        busy_ = false;
        if (error) {
            // Never cleared: every later post() or wait() throws it again.
            error_ = error;
            tasks_.clear();
        }
        changed_.notify_all();
    }
}

}  // namespace host::record
