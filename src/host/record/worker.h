// A thread of its own that runs tasks one after another, in the order they
// are posted. A task that throws ends the work: the tasks after it are
// dropped, and the exception comes back to the caller, as it was, from its
// next post() or wait().
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace host::record {

class Worker {
   public:
    // `capacity`: how many tasks may wait at once; post() waits for room.
    explicit Worker(size_t capacity = SIZE_MAX);
    // Drops the tasks still waiting and ends the thread.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> task);
    // Returns once every task posted has run.
    void wait();

   private:
    void work();

    const size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread thread_;  // last: it starts once the rest is there
};

}  // namespace host::record
