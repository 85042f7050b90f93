// The interfaces on which this process sends multicast DNS, each with a socket of its own.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "discovery/mdns_packet.h"
#include "platform/adapters.h"
#include "platform/datagram_socket.h"

namespace Vellumcore::ZEM {

inline constexpr platform::ipv4_endpoint mdns_group{platform::make_address(224, 0, 0, 251), 5353};

// Any thread may send. Everything else is for one thread alone.
class mdns_interfaces {
public:
    struct changes {
        bool added = false;
        std::vector<platform::ipv4_address> removed;
    };

    // Makes the list follow the adapters. A changed address is a removal and an addition.
    changes update(const std::vector<platform::network_adapter>& adapters);

    // Whether any gateway has now answered for the first time. What was sent before that may have been lost.
    bool probe_gateways();

    [[nodiscard]] std::vector<platform::ipv4_address> addresses() const;

    // Multicasts once on each subnet or, given a target, sends to it from every interface on its subnet. Given a host
    // name, it adds the interface's address under that name. All processes of the machine take turns, and pause for
    // 30 to 44 ms before each datagram. False when the last datagram failed.
    bool send(const mdns_packet& packet, const mdns_name* host_name, platform::ipv4_address target);

private:
    struct mdns_interface {
        uint64_t key;
        platform::adapter_address local;
        platform::ipv4_address gateway;
        platform::datagram_socket socket;
        bool in_purgatory = true;  // Until the gateway first answers.
    };

    [[nodiscard]] bool is_duplicate(const mdns_interface& entry) const;

    std::mutex mutex_;  // Held for a whole send, and to add or remove entries.
    std::vector<mdns_interface> entries_;
};

}  // namespace Vellumcore::ZEM
