/*
 * A fake source becomes a packet through the library's own announcement code, and a message by
 * parsing that packet. The peer sends to the multicast group through one socket and listens on
 * another. Waiting for a message consumes whatever arrives before it, so what one call skips, a
 * later one cannot find.
 */
#include "support/mdns_peer.h"

#include "discovery/announcement.h"
#include "discovery/mdns_interfaces.h"
#include "support/waiting.h"

namespace Vellumcore::ZEM::test {

mdns_packet fake_source::packet() const {
    const mdns_name host{"peer", "local"};
    mdns_packet packet = announcement{instance(), host, port, txt_strings}.to_packet(ttl);
    // Added by hand, so that a test can claim an address that is not this machine's.
    packet.write_a(host, address);
    return packet;
}

mdns_message fake_source::message() const {
    mdns_message message;
    message.parse(packet().bytes());
    return message;
}

mdns_peer::mdns_peer()
    : sender_(platform::datagram_socket::open_multicast_sender(this_host, mdns_group)),
      receiver_(platform::datagram_socket::open_multicast_receiver(mdns_group)) {
    receiver_.join(mdns_group.address, this_host);
}

void mdns_peer::send(std::span<const uint8_t> bytes) const {
    sender_.send_to(bytes, mdns_group);
}

std::optional<mdns_message> mdns_peer::next(const std::function<bool(const mdns_message&)>& wanted) {
    mdns_message message;
    const bool heard = eventually([&] {
        // Back to full size on each try, because the line below shrinks the buffer to what the
        // last datagram held.
        datagram.resize(mdns_packet::max_size);
        datagram.resize(receiver_.receive_from(datagram, origin).bytes);
        return message.parse(datagram) && wanted(message);
    });
    return heard ? std::optional(message) : std::nullopt;
}

std::optional<mdns_message> mdns_peer::next_query() {
    return next([](const mdns_message& message) { return message.flags == dns::query_flags; });
}

std::optional<mdns_message> mdns_peer::next_answer() {
    return next([](const mdns_message& message) { return message.flags == dns::answer_flags; });
}

}  // namespace Vellumcore::ZEM::test
