// Group memberships that follow the interfaces, and the filter on what is heard.
#include "discovery/multicast_ear.h"

#include "core/byte_order.h"
#include "discovery/mdns_interfaces.h"

namespace Vellumcore::ZEM {
namespace {

constexpr unsigned max_section_entries = 511;

}  // namespace

bool passes_relay_filter(std::span<const uint8_t> datagram) {
    if (datagram.size() <= dns::header_size) return false;
    const auto field = [&](size_t index) { return load_be<uint16_t>(&datagram[2 * index]); };
    // The limit is one less than a power of two, so the counts can be tested together.
    const unsigned count_bits = field(2) | field(3) | field(4) | field(5);
    return field(0) == 0 && (field(1) == dns::query_flags || field(1) == dns::answer_flags) && count_bits > 0 &&
           count_bits <= max_section_entries;
}

multicast_ear multicast_ear::open() {
    auto socket = platform::datagram_socket::open_multicast_receiver(mdns_group);
    return socket ? multicast_ear(std::move(socket)) : multicast_ear();
}

multicast_ear::multicast_ear(platform::datagram_socket socket)
    : socket_(std::move(socket)), datagram_(mdns_relay_frame::max_datagram_size) {}

void multicast_ear::listen_on(const std::vector<platform::ipv4_address>& interfaces) {
    // A socket has room for few memberships, and an address may have moved to another adapter.
    for (const platform::ipv4_address address : joined_) socket_.leave(mdns_group.address, address);
    joined_ = interfaces;
    joined_.push_back(platform::any_address);
    for (const platform::ipv4_address address : joined_) socket_.join(mdns_group.address, address);
}

std::optional<mdns_relay_frame> multicast_ear::next(int& budget) {
    while (socket_ && budget > 0) {
        --budget;
        mdns_relay_frame frame;
        const platform::io_result result = socket_.receive_from(datagram_, frame.source);
        if (result.status == platform::io_status::would_block) return std::nullopt;
        frame.datagram = std::span(datagram_).first(result.bytes);
        if (passes_relay_filter(frame.datagram)) return frame;
    }
    return std::nullopt;
}

}  // namespace Vellumcore::ZEM
