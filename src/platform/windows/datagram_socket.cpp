// UDP and raw sockets on Windows Sockets.
#include "platform/datagram_socket.h"

#include "platform/windows/native_socket.h"

namespace Vellumcore::ZEM::platform {
namespace {

datagram_socket open_for_multicast() {
    datagram_socket socket(open_socket(SOCK_DGRAM, IPPROTO_UDP));
    set_option(socket, SOL_SOCKET, SO_REUSEADDR, TRUE);
    // On Windows it is the receiver that decides whether it hears this machine, so both kinds ask for it.
    set_option(socket, IPPROTO_IP, IP_MULTICAST_LOOP, TRUE);
    return socket;
}

void set_membership(const datagram_socket& socket, int change, ipv4_address group, ipv4_address interface_address) {
    ip_mreq request{};
    request.imr_multiaddr.s_addr = group;
    request.imr_interface.s_addr = interface_address;
    set_option(socket, IPPROTO_IP, change, request);
}

}  // namespace

datagram_socket datagram_socket::open_multicast_sender(ipv4_address interface_address, const ipv4_endpoint& group) {
    datagram_socket socket = open_for_multicast();
    socket.bind({interface_address, group.port});
    set_option(socket, IPPROTO_IP, IP_MULTICAST_IF, interface_address);
    // Windows hands a unicast datagram on a shared port to one socket alone, and would pick this one over a responder
    // bound to all addresses. Once connected it takes only what comes from its peer, and nothing comes from a group.
    // An address given to sendto still overrides the peer, for that datagram alone.
    native_endpoint peer(group);
    connect(winsock(socket), peer.get(), peer.size);
    return socket;
}

datagram_socket datagram_socket::open_multicast_receiver(const ipv4_endpoint& group) {
    // Windows binds no socket to a group's address.
    datagram_socket socket = open_for_multicast();
    return socket.bind({any_address, group.port}) ? std::move(socket) : datagram_socket();
}

datagram_socket datagram_socket::open_icmp(int time_to_live) {
    datagram_socket socket(open_socket(SOCK_RAW, IPPROTO_ICMP));
    return set_option(socket, IPPROTO_IP, IP_TTL, time_to_live) ? std::move(socket) : datagram_socket();
}

void datagram_socket::join(ipv4_address group, ipv4_address interface_address) const {
    set_membership(*this, IP_ADD_MEMBERSHIP, group, interface_address);
}

void datagram_socket::leave(ipv4_address group, ipv4_address interface_address) const {
    set_membership(*this, IP_DROP_MEMBERSHIP, group, interface_address);
}

bool datagram_socket::send_to(std::span<const uint8_t> bytes, const ipv4_endpoint& remote) const {
    native_endpoint native(remote);
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    return sendto(winsock(*this), data, byte_count(bytes), 0, native.get(), native.size) == std::ssize(bytes);
}

io_result datagram_socket::receive_from(std::span<uint8_t> into, ipv4_endpoint& remote) const {
    native_endpoint native;
    auto* space = reinterpret_cast<char*>(into.data());
    const io_result result =
        io_outcome(recvfrom(winsock(*this), space, byte_count(into), 0, native.get(), &native.size));
    remote = native.endpoint();
    return result;
}

}  // namespace Vellumcore::ZEM::platform
