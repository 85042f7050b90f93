// The workers' loop, the queue of posted completions and the timers.
#include "platform/linux/epoll_port.h"

#include <sys/epoll.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <functional>

#include "platform/linux/native_socket.h"

namespace Vellumcore::ZEM::platform {
namespace {

using std::chrono::milliseconds;

constexpr uint64_t waker_key = 1;
constexpr uint64_t alarm_key = 2;
constexpr uint64_t first_socket_key = 3;

struct worker {
    const epoll_port* port;
    operation_queue finished;
};

// In the static block: the dynamic TLS of a library loaded at run time is set up lazily per thread, and the leak
// checker's scan of live threads at exit cannot read it.
[[gnu::tls_model("initial-exec")]] thread_local worker* this_worker = nullptr;

// The steady clock is CLOCK_MONOTONIC, which the alarm runs on.
std::chrono::steady_clock::duration now() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

void set_outcome(io_operation& operation, bool succeeded, size_t bytes) {
    operation_state& state = operation_state::reset(operation);
    state.succeeded = succeeded;
    state.bytes = bytes;
}

class epoll_timer_queue final : public timer_queue {
public:
    explicit epoll_timer_queue(epoll_port& port) : port_(port) {}

    bool start_timer(io_operation& operation, milliseconds delay) noexcept override {
        return port_.start_timer(*this, operation, delay);
    }

    void cancel() noexcept override { port_.cancel_timers(*this); }

private:
    epoll_port& port_;
};

}  // namespace

void operation_queue::push(io_operation& operation) {
    operation_state::of(operation).next = nullptr;
    (front_ ? operation_state::of(*back_).next : front_) = &operation;
    back_ = &operation;
}

io_operation* operation_queue::pop() {
    return front_ ? std::exchange(front_, operation_state::of(*front_).next) : nullptr;
}

std::shared_ptr<completion_port> completion_port::make() {
    auto port = std::make_shared<epoll_port>();
    return port->is_open() ? port : nullptr;
}

// The waker and the alarm are edge-triggered: each signal wakes one worker, and neither needs to be read.
epoll_port::epoll_port()
    : epoll_(epoll_create1(EPOLL_CLOEXEC)),
      alarm_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
      next_key_(first_socket_key) {
    open_ = control(EPOLL_CTL_ADD, waker_.handle(), waker_key, EPOLLIN | EPOLLET) &&
            control(EPOLL_CTL_ADD, alarm_, alarm_key, EPOLLIN | EPOLLET);
}

void epoll_port::run() noexcept {
    worker self{this, {}};
    this_worker = &self;
    for (bool running = true; running;) {
        // One event at a time, so that the others stay free for other workers.
        epoll_event event{};
        if (epoll_wait(descriptor(epoll_), &event, 1, -1) != 1) continue;
        if (event.data.u64 == waker_key) {
            running = take_posted(self.finished);
        } else if (event.data.u64 == alarm_key) {
            take_due_timers();
        } else if (const auto watcher = find_watcher(event.data.u64)) {
            watcher->on_ready(event.events);
        }

        while (io_operation* operation = self.finished.pop()) {
            const operation_state& state = operation_state::of(*operation);
            operation->complete(state.succeeded, state.bytes);
        }
    }
    this_worker = nullptr;
}

void epoll_port::stop() noexcept {
    const std::lock_guard lock(posted_lock_);
    stopped_ = true;
    waker_.wake();
}

void epoll_port::finish(io_operation& operation, bool succeeded) noexcept {
    set_outcome(operation, succeeded, 0);
    std::unique_lock lock(posted_lock_);
    const bool was_empty = posted_.front() == nullptr;
    posted_.push(operation);
    lock.unlock();
    if (was_empty) waker_.wake();
}

void epoll_port::finish_nearby(io_operation& operation, bool succeeded, size_t bytes) noexcept {
    if (!this_worker || this_worker->port != this) return finish(operation, succeeded);
    set_outcome(operation, succeeded, bytes);
    this_worker->finished.push(operation);
}

// Takes one completion and passes the signal on while there are more. False when the worker is to end.
bool epoll_port::take_posted(operation_queue& into) {
    std::unique_lock lock(posted_lock_);
    if (io_operation* operation = posted_.pop()) into.push(*operation);
    const bool more = posted_.front() != nullptr;
    const bool stopped = stopped_;
    lock.unlock();
    if (more || stopped) waker_.wake();
    return !stopped;
}

bool epoll_port::control(int action, const socket_handle& socket, uint64_t key, uint32_t events) const noexcept {
    epoll_event event{events, {.u64 = key}};
    return epoll_ctl(descriptor(epoll_), action, descriptor(socket), &event) == 0;
}

uint64_t epoll_port::watch(const socket_handle& socket, std::weak_ptr<epoll_watcher> watcher) {
    const std::lock_guard lock(watchers_lock_);
    const uint64_t key = next_key_++;
    watchers_.emplace(key, std::move(watcher));
    if (control(EPOLL_CTL_ADD, socket, key, EPOLLONESHOT)) return key;
    watchers_.erase(key);
    return 0;
}

void epoll_port::arm(const socket_handle& socket, uint64_t key, uint32_t events) const noexcept {
    control(EPOLL_CTL_MOD, socket, key, events | EPOLLONESHOT);
}

void epoll_port::unwatch(const socket_handle& socket, uint64_t key) noexcept {
    control(EPOLL_CTL_DEL, socket, key, 0);
    const std::lock_guard lock(watchers_lock_);
    watchers_.erase(key);
}

std::shared_ptr<epoll_watcher> epoll_port::find_watcher(uint64_t key) {
    const std::lock_guard lock(watchers_lock_);
    const auto found = watchers_.find(key);
    return found == watchers_.end() ? nullptr : found->second.lock();
}

std::unique_ptr<timer_queue> epoll_port::make_timer_queue() {
    return std::make_unique<epoll_timer_queue>(*this);
}

bool epoll_port::start_timer(const timer_queue& queue, io_operation& operation, milliseconds delay) noexcept {
    // On whole milliseconds, so that one wake-up serves every connection that is sending the same frame.
    const milliseconds due = std::chrono::ceil<milliseconds>(now()) + delay;
    const std::lock_guard lock(timers_lock_);
    const bool is_earliest = timers_.empty() || due < timers_.front().due;
    try {
        timers_.push_back({due, &operation, &queue});
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::push_heap(timers_.begin(), timers_.end(), std::greater<>());
    if (is_earliest) set_alarm();
    return true;
}

void epoll_port::cancel_timers(const timer_queue& queue) noexcept {
    const std::lock_guard lock(timers_lock_);
    for (const timer& entry : timers_) {
        if (entry.queue == &queue) finish(*entry.operation, false);
    }
    std::erase_if(timers_, [&](const timer& entry) { return entry.queue == &queue; });
    std::make_heap(timers_.begin(), timers_.end(), std::greater<>());
}

void epoll_port::take_due_timers() {
    const std::lock_guard lock(timers_lock_);
    const auto time = now();
    while (!timers_.empty() && timers_.front().due <= time) {
        finish_nearby(*timers_.front().operation, true);
        std::pop_heap(timers_.begin(), timers_.end(), std::greater<>());
        timers_.pop_back();
    }
    if (!timers_.empty()) set_alarm();
}

void epoll_port::set_alarm() const {
    const int64_t due = timers_.front().due.count();
    const itimerspec time{{}, {due / 1000, due % 1000 * 1'000'000}};
    timerfd_settime(descriptor(alarm_), TFD_TIMER_ABSTIME, &time, nullptr);
}

}  // namespace Vellumcore::ZEM::platform
