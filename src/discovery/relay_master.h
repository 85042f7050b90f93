// The one receiver of multicast DNS on a machine. It forwards what it hears to every process, its own included.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "discovery/looping_thread.h"
#include "discovery/multicast_ear.h"
#include "discovery/relay_connection.h"

namespace Vellumcore::ZEM {

class relay_master {
public:
    // Null when another process is master, or this one cannot hear multicast. It then leaves the port to others.
    // `refusal` says why the port could not be had, and is `none` when it was not tried.
    static std::unique_ptr<relay_master> try_start(const std::vector<platform::ipv4_address>& interfaces,
                                                   platform::port_refusal& refusal);

    relay_master(platform::tcp_socket listener, multicast_ear ear);

    // Moves the group memberships to these interfaces. For the owner's thread.
    void listen_on(const std::vector<platform::ipv4_address>& interfaces);

private:
    void serve();
    void accept_client(int64_t now_ms);
    void forward_datagrams(int64_t now_ms);

    const platform::tcp_socket listener_;
    multicast_ear ear_;

    std::vector<relay_connection> clients_;
    int64_t accept_again_ms_ = 0;
    looping_thread thread_;
};

}  // namespace Vellumcore::ZEM
