// The TCP client through which control commands reach a service on this machine. It never reads.
#pragma once

#include <atomic>
#include <chrono>
#include <string_view>

#include "platform/socket.h"

namespace Vellumcore::ZEM {

class rosstalk_client {
public:
    // How long one send may take, its connection attempt included.
    static constexpr std::chrono::milliseconds timeout{1000};

    explicit rosstalk_client(const platform::ipv4_endpoint& service) : service_(service) {}

    // Connects first if need be. On any failure the bytes are dropped, and the next send connects again.
    void send(std::string_view text);

    // Makes a send that is under way give up, and all later ones. Any thread may call it.
    void cancel();

private:
    using deadline = std::chrono::steady_clock::time_point;

    bool connect(deadline end);
    bool send_all(std::string_view text, deadline end);
    bool wait_writable(deadline end);

    const platform::ipv4_endpoint service_;
    platform::tcp_socket socket_;
    platform::waker waker_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace Vellumcore::ZEM
