// The one receiver of multicast DNS on a machine. It forwards what it hears to every process, its own included.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "discovery/looping_thread.h"
#include "discovery/relay_connection.h"
#include "platform/datagram_socket.h"

namespace Vellumcore::ZEM {

// Only plain queries and authoritative answers are forwarded, with the ID 0 and with 1 to 511 entries to a section.
bool passes_relay_filter(std::span<const uint8_t> datagram);

class relay_master {
public:
    // Null when another process is master, or this one cannot hear multicast. It then leaves the port to others.
    static std::unique_ptr<relay_master> try_start(const std::vector<platform::ipv4_address>& interfaces);

    relay_master(platform::tcp_socket listener, platform::datagram_socket multicast);

    // Moves the group memberships to these interfaces. For the owner's thread.
    void listen_on(const std::vector<platform::ipv4_address>& interfaces);

private:
    void serve();
    void accept_client(int64_t now_ms);
    void forward_datagrams(int64_t now_ms);

    const platform::tcp_socket listener_;
    const platform::datagram_socket multicast_;
    std::vector<platform::ipv4_address> joined_;

    std::vector<relay_connection> clients_;
    std::vector<uint8_t> datagram_;
    int64_t accept_again_ms_ = 0;
    looping_thread thread_;
};

}  // namespace Vellumcore::ZEM
