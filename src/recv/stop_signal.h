// Tells a connection's thread to end, whichever socket or delay it is waiting for.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>

#include "platform/socket.h"

namespace Vellumcore::ZEM::Receive {

// One thread waits; any may call `raise`. Once raised it stays so.
class stop_signal {
public:
    using time_point = std::chrono::steady_clock::time_point;

    stop_signal() {
        if (!waker_) throw std::runtime_error("no waker");
    }

    void raise() {
        raised_ = true;
        waker_.wake();
    }

    bool raised() const { return raised_; }

    // Each is true when the socket became ready, and false when the deadline or the signal came first.
    bool wait_readable(const platform::socket_handle& socket, time_point deadline) const {
        return wait({&socket, true, false}, deadline);
    }

    bool wait_writable(const platform::socket_handle& socket, std::optional<time_point> deadline) const {
        return wait({&socket, false, true}, deadline);
    }

    void sleep_until(time_point deadline) const { wait_readable({}, deadline); }

private:
    bool wait(platform::socket_watch watch, std::optional<time_point> deadline) const {
        std::optional<std::chrono::milliseconds> left;
        if (deadline) left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - time_point::clock::now());
        if (raised_ || (left && left->count() <= 0)) return false;
        return platform::wait({&watch, 1}, &waker_, left) == platform::wait_result::ready;
    }

    const platform::waker waker_;
    std::atomic<bool> raised_ = false;
};

}  // namespace Vellumcore::ZEM::Receive
