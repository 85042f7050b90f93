// The loop, its interruptible waits and its clock.
#include "discovery/looping_thread.h"

#include <algorithm>
#include <stdexcept>

#include "core/c_interface.h"

namespace Vellumcore::ZEM {
namespace {

constexpr auto pause_after_failure = std::chrono::milliseconds(100);

}  // namespace

int64_t discovery_clock_ms() {
    return std::chrono::steady_clock::now().time_since_epoch() / std::chrono::milliseconds(1);
}

looping_thread::looping_thread() {
    if (!waker_) throw std::runtime_error("no resources for a waker");
}

void looping_thread::start(platform::thread_priority priority, std::function<void()> pass) {
    thread_ = std::thread([this, priority, pass = std::move(pass)] {
        platform::set_thread_priority(priority);
        while (!stopping_) {
            const bool completed = guarded([&] {
                pass();
                return true;
            });
            if (!completed) std::this_thread::sleep_for(pause_after_failure);
        }
    });
}

looping_thread::~looping_thread() {
    stopping_ = true;
    waker_.wake();
    if (thread_.joinable()) thread_.join();
}

void looping_thread::wait(std::span<platform::socket_watch> watches, std::optional<int64_t> timeout_ms) const {
    if (stopping_) return;
    std::optional<std::chrono::milliseconds> timeout;
    if (timeout_ms) timeout.emplace(std::max<int64_t>(*timeout_ms, 0));
    platform::wait(watches, &waker_, timeout);
}

platform::tcp_socket looping_thread::connect(const platform::ipv4_endpoint& remote,
                                             std::optional<int64_t> timeout_ms) const {
    platform::tcp_socket socket = platform::tcp_socket::open();
    if (!socket.start_connect(remote)) return {};
    platform::socket_watch watch{&socket, false, true};
    wait({&watch, 1}, timeout_ms);
    if (!watch.writable || !socket.is_connected()) return {};
    return socket;
}

}  // namespace Vellumcore::ZEM
