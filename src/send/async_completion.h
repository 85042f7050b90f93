// The two ends of a frame's completion: the duty to report it exactly once, and the wait for it.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "zem/plugin.h"

namespace Vellumcore::ZEM {

struct report_completion {
    void operator()(ZEM_send_async_completion* completion) const { completion->completed(); }
};

// Reports the completion when it is reset or destroyed, so also when a frame is refused or an allocation fails.
using pending_completion = std::unique_ptr<ZEM_send_async_completion, report_completion>;

// Stands for at most one frame in flight. Destroying it waits for that frame.
class ZEM_send_async_completion_event final : private ZEM_send_async_completion {
public:
    ZEM_send_async_completion_event() = default;
    ZEM_send_async_completion_event(const ZEM_send_async_completion_event&) = delete;
    ZEM_send_async_completion_event& operator=(const ZEM_send_async_completion_event&) = delete;
    ~ZEM_send_async_completion_event() { wait(); }

    // Waits for the frame in flight, if there is one, and takes its place.
    pending_completion begin() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !in_flight_; });
        in_flight_ = true;
        return pending_completion(this);
    }

    void wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !in_flight_; });
    }

private:
    void completed() override {
        // Notified under the lock, because the waiter may destroy this object as soon as it wakes.
        const std::lock_guard lock(mutex_);
        in_flight_ = false;
        idle_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable idle_;
    bool in_flight_ = false;
};

}  // namespace Vellumcore::ZEM
