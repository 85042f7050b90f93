// One end of a connection to the relay, through which all processes of a machine share the reception of multicast DNS.
//
// A frame is its total length (16 bits, low byte first), the datagram's source port and address (in network order) and
// the datagram. A length of 0 is a whole frame too: the keep-alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/socket.h"

namespace Vellumcore::ZEM {

inline constexpr platform::ipv4_endpoint relay_endpoint{platform::loopback_address, 49479};

struct mdns_relay_frame {
    static constexpr size_t header_size = 8;
    static constexpr size_t max_datagram_size = 32768;

    platform::ipv4_endpoint source;
    std::span<const uint8_t> datagram;  // Empty for a keep-alive.
};

// Nothing here blocks. The connection closes itself when the peer has gone, sends a frame of an impossible length,
// stops for a second in the middle of a frame, takes nothing for a second, or falls a megabyte behind.
class relay_connection {
public:
    relay_connection() = default;
    explicit relay_connection(platform::tcp_socket socket);

    [[nodiscard]] bool is_open() const { return static_cast<bool>(socket_); }
    [[nodiscard]] platform::socket_watch watch() const { return {&socket_, true, !unsent_.empty()}; }

    // Sends what the socket takes, and keeps the rest for `transfer`.
    void send(const mdns_relay_frame& frame, int64_t now_ms);

    // Moves bytes both ways. Call it when `next_frame` has run dry.
    void transfer(int64_t now_ms);

    // The frame is valid until the next call on the connection.
    std::optional<mdns_relay_frame> next_frame();

private:
    void flush(int64_t now_ms);
    void receive(int64_t now_ms);

    platform::tcp_socket socket_;
    std::vector<uint8_t> unsent_;
    int64_t last_sent_ms_ = 0;
    std::vector<uint8_t> received_;
    size_t consumed_ = 0;
    int64_t last_received_ms_ = 0;
};

}  // namespace Vellumcore::ZEM
