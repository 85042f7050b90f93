// Waits on sockets that end at a deadline, or at once when the waiting thread is told to stop.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <span>
#include <stdexcept>

#include "platform/socket.h"

namespace Vellumcore::ZEM {

// One thread waits; any may call `raise`. Once raised it stays so.
class stop_signal {
public:
    using time_point = std::chrono::steady_clock::time_point;

    stop_signal() {
        if (!waker_) throw std::runtime_error("no resources for a waker");
    }

    void raise() {
        raised_ = true;
        waker_.wake();
    }

    bool raised() const { return raised_; }

    // Each is true when a socket became ready, and false when the deadline (if any) or the signal came first.
    bool wait(std::span<platform::socket_watch> watches, std::optional<time_point> deadline) const {
        std::optional<std::chrono::milliseconds> left;
        if (deadline) left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - time_point::clock::now());
        if (raised_ || (left && left->count() <= 0)) return false;
        return platform::wait(watches, &waker_, left) == platform::wait_result::ready;
    }

    bool wait_readable(const platform::socket_handle& socket, std::optional<time_point> deadline) const {
        platform::socket_watch watch{&socket, true, false};
        return wait({&watch, 1}, deadline);
    }

    bool wait_writable(const platform::socket_handle& socket, std::optional<time_point> deadline) const {
        platform::socket_watch watch{&socket, false, true};
        return wait({&watch, 1}, deadline);
    }

    void sleep_until(time_point deadline) const { wait({}, deadline); }

    // False when the attempt fails, takes too long or is stopped.
    bool connect(const platform::tcp_socket& socket, const platform::ipv4_endpoint& remote,
                 std::optional<time_point> deadline) const {
        return !raised_ && socket.start_connect(remote) && wait_writable(socket, deadline) && socket.is_connected();
    }

private:
    const platform::waker waker_;
    std::atomic<bool> raised_ = false;
};

}  // namespace Vellumcore::ZEM
