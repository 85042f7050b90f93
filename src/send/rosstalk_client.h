// The TCP client through which control commands reach a service on this machine. It never reads.
#pragma once

#include <chrono>
#include <string_view>

#include "net/stop_signal.h"

namespace Vellumcore::ZEM {

class rosstalk_client {
public:
    // How long one send may take, its connection attempt included.
    static constexpr std::chrono::milliseconds timeout{1000};

    explicit rosstalk_client(const platform::ipv4_endpoint& service) : service_(service) {}

    // Connects first if need be. On any failure the bytes are dropped, and the next send connects again.
    void send(std::string_view text);

    // Makes a send that is under way give up, and all later ones. Any thread may call it.
    void cancel() { cancelled_.raise(); }

private:
    using deadline = stop_signal::time_point;

    bool connect(deadline end);
    bool send_all(std::string_view text, deadline end);

    const platform::ipv4_endpoint service_;
    platform::tcp_socket socket_;
    stop_signal cancelled_;
};

}  // namespace Vellumcore::ZEM
