// UDP and raw sockets, set up so that they can live beside the system's own multicast DNS responder.
#include "platform/datagram_socket.h"

#include "platform/linux/native_socket.h"

namespace Vellumcore::ZEM::platform {
namespace {

datagram_socket open_shared_udp() {
    datagram_socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // A port is shared only among sockets that have one of these in common, and responders differ in which they set.
    set_option(socket, SOL_SOCKET, SO_REUSEADDR, 1);
    set_option(socket, SOL_SOCKET, SO_REUSEPORT, 1);
    return socket;
}

}  // namespace

datagram_socket datagram_socket::open_multicast_sender(ipv4_address interface_address, const ipv4_endpoint& group) {
    datagram_socket socket = open_shared_udp();
    socket.bind({interface_address, group.port});
    set_option(socket, IPPROTO_IP, IP_MULTICAST_IF, in_addr{interface_address});
    set_option(socket, IPPROTO_IP, IP_MULTICAST_LOOP, 1);
    // Bound to one address, the socket would win every unicast datagram from a responder bound to all of them. Once
    // connected it takes only what comes from its peer, and nothing comes from a group. It can still send anywhere.
    native_endpoint peer(group);
    static_cast<void>(connect(descriptor(socket), peer.get(), peer.size));
    return socket;
}

datagram_socket datagram_socket::open_multicast_receiver(const ipv4_endpoint& group) {
    datagram_socket socket = open_shared_udp();
    // Bound to the group's address, it gets no unicast.
    if (!socket.bind(group)) return {};
    return socket;
}

datagram_socket datagram_socket::open_icmp(int time_to_live) {
    datagram_socket socket(::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (!set_option(socket, IPPROTO_IP, IP_TTL, time_to_live)) return {};
    return socket;
}

void datagram_socket::join(ipv4_address group, ipv4_address interface_address) const {
    set_option(*this, IPPROTO_IP, IP_ADD_MEMBERSHIP, ip_mreq{{group}, {interface_address}});
}

void datagram_socket::leave(ipv4_address group, ipv4_address interface_address) const {
    set_option(*this, IPPROTO_IP, IP_DROP_MEMBERSHIP, ip_mreq{{group}, {interface_address}});
}

bool datagram_socket::send_to(std::span<const uint8_t> bytes, const ipv4_endpoint& remote) const {
    native_endpoint native(remote);
    return sendto(descriptor(*this), bytes.data(), bytes.size(), MSG_NOSIGNAL, native.get(), native.size) ==
           static_cast<ssize_t>(bytes.size());
}

io_result datagram_socket::receive_from(std::span<uint8_t> into, ipv4_endpoint& remote) const {
    native_endpoint native;
    iovec piece{into.data(), into.size()};
    msghdr message{native.get(), native.size, &piece, 1, nullptr, 0, 0};
    const io_result result = io_outcome(recvmsg(descriptor(*this), &message, 0));
    remote = native.endpoint();
    return message.msg_flags & MSG_TRUNC ? io_result{io_status::failed} : result;
}

}  // namespace Vellumcore::ZEM::platform
