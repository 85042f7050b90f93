// The master's thread: it accepts clients and forwards each datagram as it comes, and no client can hold it up.
#include "discovery/relay_master.h"

#include "platform/debugger.h"

namespace Vellumcore::ZEM {
namespace {

constexpr int datagrams_per_pass = 64;
constexpr int64_t longest_wait_ms = 500;  // Stalled clients are noticed without an event.
constexpr int64_t accept_pause_ms = 100;

}  // namespace

std::unique_ptr<relay_master> relay_master::try_start(const std::vector<platform::ipv4_address>& interfaces,
                                                      platform::port_refusal& refusal) {
    refusal = platform::port_refusal::none;
    auto ear = multicast_ear::open();
    if (!ear) return nullptr;
    auto listener = platform::tcp_socket::listen(relay_endpoint, platform::port_use::exclusive, refusal);
    if (!listener) return nullptr;
    auto master = std::make_unique<relay_master>(std::move(listener), std::move(ear));
    master->listen_on(interfaces);
    // A client takes its greeting as the sign that it can hear answers, so serving begins after joining.
    master->thread_.start(platform::thread_priority::normal, [self = master.get()] { self->serve(); });
    return master;
}

relay_master::relay_master(platform::tcp_socket listener, multicast_ear ear)
    : listener_(std::move(listener)), ear_(std::move(ear)) {}

void relay_master::listen_on(const std::vector<platform::ipv4_address>& interfaces) {
    ear_.listen_on(interfaces);
}

void relay_master::serve() {
    std::vector<platform::socket_watch> watches{{&listener_, discovery_clock_ms() >= accept_again_ms_}, ear_.watch()};
    for (const relay_connection& client : clients_) watches.push_back(client.watch());
    thread_.signal().wait(watches, at_ms(discovery_clock_ms() + longest_wait_ms));

    const int64_t now_ms = discovery_clock_ms();
    if (watches[0].readable) accept_client(now_ms);
    if (watches[1].readable) forward_datagrams(now_ms);
    for (relay_connection& client : clients_) {
        client.transfer(now_ms);
        // Clients have nothing to say but keep-alives.
        while (client.next_frame()) continue;
    }
    std::erase_if(clients_, [](const relay_connection& client) { return !client.is_open(); });
}

void relay_master::accept_client(int64_t now_ms) {
    platform::tcp_socket socket = listener_.accept();
    if (!socket) {
        // Out of descriptors, the listener stays ready for ever.
        accept_again_ms_ = now_ms + accept_pause_ms;
        return;
    }
    relay_connection& client = clients_.emplace_back(std::move(socket));
    client.send({}, now_ms);
    if (!client.is_open()) platform::debugger_print("Ouch!\n");
}

void relay_master::forward_datagrams(int64_t now_ms) {
    int budget = datagrams_per_pass;
    while (const auto frame = ear_.next(budget)) {
        for (relay_connection& client : clients_) client.send(*frame, now_ms);
    }
}

}  // namespace Vellumcore::ZEM
