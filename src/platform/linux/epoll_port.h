// The completion port on epoll: workers wait for readiness, do the pending work, and complete it.
#pragma once

#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/completion_port.h"

namespace Vellumcore::ZEM::platform {

// The notes kept in a pending operation's record, so that queueing and completing it need no memory.
struct operation_state {
    io_operation* next = nullptr;
    bool succeeded = false;
    size_t bytes = 0;
    const gather_list* parts = nullptr;
    size_t part = 0;    // The first part with bytes still to be sent,
    size_t offset = 0;  // and the first of those bytes.

    static operation_state& reset(io_operation& operation) {
        static_assert(sizeof(operation_state) <= sizeof operation.system_state);
        return *new (operation.system_state.data()) operation_state;
    }

    static operation_state& of(io_operation& operation) {
        return *std::launder(reinterpret_cast<operation_state*>(operation.system_state.data()));
    }
};

class operation_queue {
public:
    io_operation* front() const { return front_; }
    void push(io_operation& operation);
    io_operation* pop();

private:
    io_operation* front_ = nullptr;
    io_operation* back_ = nullptr;
};

// Hears, on a worker, that its socket is ready.
class epoll_watcher {
public:
    virtual void on_ready(uint32_t events) = 0;

protected:
    ~epoll_watcher() = default;
};

class epoll_port final : public completion_port {
public:
    epoll_port();

    // False when the system had no resources for it.
    bool is_open() const { return open_; }

    void run() noexcept override;
    void stop() noexcept override;
    void post(io_operation& operation) noexcept override { finish(operation, true); }
    listen_result listen(uint16_t port, port_use use) override;
    std::unique_ptr<timer_queue> make_timer_queue() override;

    // Hands the completion to whichever worker is free.
    void finish(io_operation& operation, bool succeeded) noexcept;

    // The same, but a worker keeps the completion for when its present job is done, which saves waking another.
    void finish_nearby(io_operation& operation, bool succeeded, size_t bytes = 0) noexcept;

    // An event can be in a worker's hands after its socket has gone, so events carry a key that is looked up, not a
    // pointer. Answers 0 on failure. Each call of arm() brings at most one event.
    uint64_t watch(const socket_handle& socket, std::weak_ptr<epoll_watcher> watcher);
    void arm(const socket_handle& socket, uint64_t key, uint32_t events) const noexcept;
    void unwatch(const socket_handle& socket, uint64_t key) noexcept;

    bool start_timer(const timer_queue& queue, io_operation& operation, std::chrono::milliseconds delay) noexcept;
    void cancel_timers(const timer_queue& queue) noexcept;

private:
    struct timer {
        std::chrono::milliseconds due;
        io_operation* operation;
        const timer_queue* queue;

        bool operator>(const timer& other) const { return due > other.due; }
    };

    bool control(int action, const socket_handle& socket, uint64_t key, uint32_t events) const noexcept;
    bool take_posted(operation_queue& into);
    void take_due_timers();
    void set_alarm() const;
    std::shared_ptr<epoll_watcher> find_watcher(uint64_t key);

    socket_handle epoll_;
    waker waker_;
    socket_handle alarm_;
    bool open_ = false;

    std::mutex posted_lock_;
    operation_queue posted_;
    bool stopped_ = false;

    std::mutex timers_lock_;
    std::vector<timer> timers_;  // A heap with the earliest on top.

    std::mutex watchers_lock_;
    std::unordered_map<uint64_t, std::weak_ptr<epoll_watcher>> watchers_;
    uint64_t next_key_;
};

}  // namespace Vellumcore::ZEM::platform
