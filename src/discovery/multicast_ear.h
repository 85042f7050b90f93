// A socket that hears multicast DNS: the relay master's, which hears for the whole machine, or an engine's own while it
// can reach no relay.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "discovery/relay_connection.h"
#include "platform/datagram_socket.h"

namespace Vellumcore::ZEM {

// Only plain queries and authoritative answers are passed on, with the ID 0 and with 1 to 511 entries to a section.
bool passes_relay_filter(std::span<const uint8_t> datagram);

class multicast_ear {
public:
    // Closed: it hears nothing.
    multicast_ear() = default;

    // Closed when this process cannot hear the group. It hears nothing until it is told where to listen.
    static multicast_ear open();

    explicit operator bool() const { return static_cast<bool>(socket_); }
    [[nodiscard]] platform::socket_watch watch() const { return {&socket_}; }

    // Moves the group memberships to these interfaces.
    void listen_on(const std::vector<platform::ipv4_address>& interfaces);

    // The next datagram that passes the filter, valid until the next call. Empty when none waits, or once `budget`
    // datagrams have been read, which it counts down.
    std::optional<mdns_relay_frame> next(int& budget);

private:
    explicit multicast_ear(platform::datagram_socket socket);

    platform::datagram_socket socket_;
    std::vector<platform::ipv4_address> joined_;
    std::vector<uint8_t> datagram_;
};

}  // namespace Vellumcore::ZEM
