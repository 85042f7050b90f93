// The master's thread: it accepts clients and forwards each datagram as it comes, and no client can hold it up.
#include "discovery/relay_master.h"

#include "core/byte_order.h"
#include "discovery/mdns_interfaces.h"
#include "platform/debugger.h"

namespace Vellumcore::ZEM {
namespace {

constexpr unsigned max_section_entries = 511;
constexpr int datagrams_per_pass = 64;
constexpr int64_t longest_wait_ms = 500;  // Stalled clients are noticed without an event.
constexpr int64_t accept_pause_ms = 100;

}  // namespace

bool passes_relay_filter(std::span<const uint8_t> datagram) {
    if (datagram.size() <= dns::header_size) return false;
    const auto field = [&](size_t index) { return load_be<uint16_t>(&datagram[2 * index]); };
    // The limit is one less than a power of two, so the counts can be tested together.
    const unsigned count_bits = field(2) | field(3) | field(4) | field(5);
    return field(0) == 0 && (field(1) == dns::query_flags || field(1) == dns::answer_flags) && count_bits > 0 &&
           count_bits <= max_section_entries;
}

std::unique_ptr<relay_master> relay_master::try_start(const std::vector<platform::ipv4_address>& interfaces) {
    auto multicast = platform::datagram_socket::open_multicast_receiver(mdns_group);
    if (!multicast) return nullptr;
    auto listener = platform::tcp_socket::listen(relay_endpoint);
    if (!listener) return nullptr;
    auto master = std::make_unique<relay_master>(std::move(listener), std::move(multicast));
    master->listen_on(interfaces);
    // A client takes its greeting as the sign that it can hear answers, so serving begins after joining.
    master->thread_.start(platform::thread_priority::normal, [self = master.get()] { self->serve(); });
    return master;
}

relay_master::relay_master(platform::tcp_socket listener, platform::datagram_socket multicast)
    : listener_(std::move(listener)),
      multicast_(std::move(multicast)),
      datagram_(mdns_relay_frame::max_datagram_size) {}

void relay_master::listen_on(const std::vector<platform::ipv4_address>& interfaces) {
    // A socket has room for few memberships, and an address may have moved to another adapter.
    for (const platform::ipv4_address address : joined_) multicast_.leave(mdns_group.address, address);
    joined_ = interfaces;
    joined_.push_back(platform::any_address);
    for (const platform::ipv4_address address : joined_) multicast_.join(mdns_group.address, address);
}

void relay_master::serve() {
    std::vector<platform::socket_watch> watches{{&listener_, discovery_clock_ms() >= accept_again_ms_}, {&multicast_}};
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
    for (int count = 0; count < datagrams_per_pass; ++count) {
        mdns_relay_frame frame;
        const platform::io_result result = multicast_.receive_from(datagram_, frame.source);
        if (result.status == platform::io_status::would_block) return;
        frame.datagram = std::span(datagram_).first(result.bytes);
        if (!passes_relay_filter(frame.datagram)) continue;
        for (relay_connection& client : clients_) client.send(frame, now_ms);
    }
}

}  // namespace Vellumcore::ZEM
