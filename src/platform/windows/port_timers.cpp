// Timers on one of the system's timer queues. Their callbacks do no more than hand the completion to the port.
#include <algorithm>
#include <list>
#include <mutex>

#include "platform/windows/native_port.h"

namespace Vellumcore::ZEM::platform {
namespace {

class native_timer_queue final : public timer_queue {
public:
    explicit native_timer_queue(const native_port& port) : port_(port) {}
    ~native_timer_queue() override { cancel(); }

    bool start_timer(io_operation& operation, std::chrono::milliseconds delay) noexcept override {
        const std::lock_guard lock(lock_);
        if (!queue_) queue_ = CreateTimerQueue();
        if (!queue_) return false;
        try {
            pending_.push_front({this, &operation});
        } catch (const std::bad_alloc&) {
            return false;
        }
        timer& entry = pending_.front();
        entry.place = pending_.begin();
        const auto due = static_cast<DWORD>(std::clamp<int64_t>(delay.count(), 0, INFINITE - 1));
        if (CreateTimerQueueTimer(&entry.handle, queue_, on_timer, &entry, due, 0, WT_EXECUTEDEFAULT)) return true;
        pending_.pop_front();
        return false;
    }

    void cancel() noexcept override {
        std::unique_lock lock(lock_);
        const HANDLE queue = std::exchange(queue_, nullptr);
        lock.unlock();
        if (!queue) return;

        // This waits for the callbacks that are under way. What is still listed afterwards will never fire.
        DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE);
        lock.lock();
        for (const timer& entry : pending_) port_.finish(*entry.operation, false);
        pending_.clear();
    }

private:
    struct timer {
        native_timer_queue* owner;
        io_operation* operation;
        HANDLE handle = nullptr;
        std::list<timer>::iterator place{};
    };

    static void CALLBACK on_timer(void* entry, BOOLEAN /*fired*/) {
        const timer& fired = *static_cast<timer*>(entry);
        fired.owner->fire(fired);
    }

    void fire(const timer& entry) {
        // The completion may destroy this queue. It is posted under the lock, which the destructor takes first.
        const std::lock_guard lock(lock_);
        if (queue_) DeleteTimerQueueTimer(queue_, entry.handle, nullptr);
        port_.finish(*entry.operation, true);
        pending_.erase(entry.place);
    }

    const native_port& port_;
    std::mutex lock_;
    HANDLE queue_ = nullptr;
    std::list<timer> pending_;
};

}  // namespace

std::unique_ptr<timer_queue> native_port::make_timer_queue() {
    return std::make_unique<native_timer_queue>(*this);
}

}  // namespace Vellumcore::ZEM::platform
