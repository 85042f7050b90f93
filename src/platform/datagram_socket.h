// Sockets for multicast and for ICMP. Like all others they never block.
#pragma once

#include <cstdint>
#include <span>

#include "platform/socket.h"

namespace Vellumcore::ZEM::platform {

// The multicast sockets share their port with other programs, and leave unicast datagrams to them.
class datagram_socket : public socket_handle {
public:
    using socket_handle::socket_handle;

    // These answer an empty socket on failure.

    // Sends from one interface and from the group's port, or from any port when that cannot be had. This machine hears
    // what it sends to the group. The socket is never read.
    static datagram_socket open_multicast_sender(ipv4_address interface_address, const ipv4_endpoint& group);
    // Hears the group on the interfaces on which it joins.
    static datagram_socket open_multicast_receiver(const ipv4_endpoint& group);
    // Sends ICMP messages, and receives them with their IP header. Most users may not open one.
    static datagram_socket open_icmp(int time_to_live);

    // Best effort. `any_address` stands for the default interface, which a machine without a default route lacks.
    void join(ipv4_address group, ipv4_address interface_address) const;
    void leave(ipv4_address group, ipv4_address interface_address) const;

    // True when every byte was sent.
    bool send_to(std::span<const uint8_t> bytes, const ipv4_endpoint& remote) const;
    // A datagram that does not fit is lost, and fails.
    io_result receive_from(std::span<uint8_t> into, ipv4_endpoint& remote) const;
};

}  // namespace Vellumcore::ZEM::platform
