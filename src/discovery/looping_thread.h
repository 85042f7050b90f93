// The kind of thread that discovery runs on: it repeats one pass until it is destroyed, and its waits end at once then.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <thread>

#include "platform/socket.h"
#include "platform/thread.h"

namespace Vellumcore::ZEM {

// The clock of all discovery. It never wraps and never goes back.
int64_t discovery_clock_ms();

// Declare it after everything that the pass uses, so that it is destroyed first.
class looping_thread {
public:
    // Both throw when the system has no resources left.
    looping_thread();
    void start(platform::thread_priority priority, std::function<void()> pass);
    ~looping_thread();

    [[nodiscard]] bool is_stopping() const { return stopping_; }

    // Until a socket is ready, the time (if any) is up or the thread is to stop.
    void wait(std::span<platform::socket_watch> watches, std::optional<int64_t> timeout_ms) const;
    void sleep(int64_t duration_ms) const { wait({}, duration_ms); }

    // An empty socket when the attempt fails, takes too long or is interrupted.
    [[nodiscard]] platform::tcp_socket connect(const platform::ipv4_endpoint& remote,
                                               std::optional<int64_t> timeout_ms) const;

private:
    platform::waker waker_;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

}  // namespace Vellumcore::ZEM
