// Builds the echo request and looks for its reply.
#include "discovery/gateway_probe.h"

#include <array>
#include <chrono>

#include "core/byte_order.h"
#include "core/random.h"
#include "discovery/looping_thread.h"
#include "platform/datagram_socket.h"
#include "platform/machine_mutex.h"

namespace Vellumcore::ZEM {
namespace {

using std::chrono::milliseconds;

constexpr int time_to_live = 30;
constexpr int64_t reply_timeout_ms = 50;
constexpr uint8_t echo_request = 8;
constexpr uint8_t echo_reply = 0;
constexpr size_t ip_header_size = 20;
constexpr size_t checksum_offset = 2;
constexpr size_t identifier_offset = 4;
constexpr size_t sequence_offset = 6;

std::array<uint8_t, 24> make_request(uint16_t sequence) {
    std::array<uint8_t, 24> request{echo_request};
    store_le(&request[identifier_offset], static_cast<uint16_t>(random_below(0x10000)));
    store_le(&request[sequence_offset], sequence);
    uint32_t sum = 0;
    for (size_t i = 0; i < request.size(); i += 2) sum += load_le<uint16_t>(&request[i]);
    while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
    store_le(&request[checksum_offset], static_cast<uint16_t>(~sum));
    return request;
}

bool receive_reply(const platform::datagram_socket& socket, platform::ipv4_address gateway, uint16_t sequence) {
    std::array<uint8_t, 92> datagram{};
    platform::ipv4_endpoint from;
    const size_t size = socket.receive_from(datagram, from).bytes;
    const uint8_t* reply = &datagram[ip_header_size];
    return size >= ip_header_size + sequence_offset + sizeof sequence && from.address == gateway &&
           reply[0] == echo_reply && load_le<uint16_t>(reply + sequence_offset) == sequence;
}

}  // namespace

bool icmp_probe(platform::ipv4_address gateway) {
    const auto socket = platform::datagram_socket::open_icmp(time_to_live);
    if (!socket) return false;
    const platform::machine_mutex_lock turn("Quorix_Windlet_UdpPingMutex", milliseconds(200));
    const auto sequence = static_cast<uint16_t>(discovery_clock_ms());
    if (!socket.send_to(make_request(sequence), {gateway, 0})) return false;
    const int64_t deadline_ms = discovery_clock_ms() + reply_timeout_ms;
    for (int64_t left_ms = reply_timeout_ms; left_ms > 0; left_ms = deadline_ms - discovery_clock_ms()) {
        platform::wait_readable(socket, nullptr, milliseconds(left_ms));
        if (receive_reply(socket, gateway, sequence)) return true;
    }
    return false;
}

}  // namespace Vellumcore::ZEM
