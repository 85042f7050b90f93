// Timers on the process's default timer queue. Their callbacks do no more than hand the completion to the port.
//
// A queue of its own would have to be deleted, and Wine's deletion of a queue spins for ever, holding the lock that the
// callbacks end under, when two of its callbacks are under way. Timers are deleted one by one instead.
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
        try {
            pending_.push_front({this, &operation});
        } catch (const std::bad_alloc&) {
            return false;
        }
        timer& entry = pending_.front();
        entry.place = pending_.begin();
        const auto due = static_cast<DWORD>(std::clamp<int64_t>(delay.count(), 0, INFINITE - 1));
        if (CreateTimerQueueTimer(&entry.handle, nullptr, on_timer, &entry, due, 0, WT_EXECUTEDEFAULT)) return true;
        pending_.pop_front();
        return false;
    }

    void cancel() noexcept override {
        std::list<timer> cancelled;
        {
            const std::lock_guard lock(lock_);
            for (timer& entry : pending_) entry.cancelled = true;
            cancelled.splice(cancelled.end(), pending_);
        }
        // Each deletion waits for the timer's callback if that is under way. What is listed here will never fire.
        for (const timer& entry : cancelled) DeleteTimerQueueTimer(nullptr, entry.handle, INVALID_HANDLE_VALUE);
        for (const timer& entry : cancelled) port_.finish(*entry.operation, false);
    }

private:
    struct timer {
        native_timer_queue* owner;
        io_operation* operation;
        HANDLE handle = nullptr;
        std::list<timer>::iterator place{};
        bool cancelled = false;
    };

    static void CALLBACK on_timer(void* entry, BOOLEAN /*fired*/) {
        const timer& fired = *static_cast<timer*>(entry);
        fired.owner->fire(fired);
    }

    void fire(const timer& entry) {
        // The completion may destroy this queue. It is posted under the lock, which the destructor takes first.
        const std::lock_guard lock(lock_);
        // A cancelled timer is the canceller's to delete and report.
        if (entry.cancelled) return;
        DeleteTimerQueueTimer(nullptr, entry.handle, nullptr);
        port_.finish(*entry.operation, true);
        pending_.erase(entry.place);
    }

    const native_port& port_;
    std::mutex lock_;
    std::list<timer> pending_;
};

}  // namespace

std::unique_ptr<timer_queue> native_port::make_timer_queue() {
    return std::make_unique<native_timer_queue>(*this);
}

}  // namespace Vellumcore::ZEM::platform
