// Runs the four slices of a field, side by side when the context has threads.
#include "codec/front/workers.h"

#include <exception>

#include "platform/thread.h"

namespace Vellumcore::ZEM {

// Keeps one thread per slice waiting on a shared bit mask. run() publishes the task and sets all
// bits under the mutex; each worker copies the task, calls it unlocked and clears its own bit, and
// the last one wakes run(). If a thread fails to start, stop() joins the earlier ones, so
// threaded() turns false and run() does the slices itself.
void KvxWorkers::start() {
    try {
        for (int slice = 0; slice < KvxSlicesPerField; ++slice) {
            threads_[slice] = platform::start_thread([=, this] { work(slice); });
        }
    } catch (const std::exception&) {
        stop();
    }
}

void KvxWorkers::run(Task task) {
    if (!threaded()) {
        for (int slice = 0; slice < KvxSlicesPerField; ++slice) task.call(task.job, slice);
        return;
    }
    std::unique_lock lock(mutex_);
    task_ = task;
    pending_ = (1U << KvxSlicesPerField) - 1;
    started_.notify_all();
    // The task only points at the caller's job, so returning earlier would leave workers with a
    // dangling pointer.
    finished_.wait(lock, [this] { return pending_ == 0; });
}

void KvxWorkers::work(int slice) {
    const uint32_t mine = 1U << slice;
    std::unique_lock lock(mutex_);
    while (true) {
        started_.wait(lock, [&] { return quit_ || (pending_ & mine) != 0; });
        if (quit_) return;
        const Task task = task_;
        lock.unlock();
        task.call(task.job, slice);
        lock.lock();
        pending_ &= ~mine;
        if (pending_ == 0) finished_.notify_one();
    }
}

void KvxWorkers::stop() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    started_.notify_all();
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

}  // namespace Vellumcore::ZEM
