// Another speaker of multicast DNS on this machine, through which a test says and hears exactly what it likes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "discovery/mdns_packet.h"
#include "platform/datagram_socket.h"

namespace Vellumcore::ZEM::test {

inline constexpr platform::ipv4_address this_host = platform::make_address(192, 0, 2, 1);
inline constexpr platform::ipv4_address other_host = platform::make_address(192, 0, 2, 2);

struct fake_source {
    std::string name;
    platform::ipv4_address address = other_host;
    uint16_t port = 5961;
    uint32_t ttl = 4500;
    std::vector<std::string> txt_strings{"groups=public"};

    [[nodiscard]] mdns_name instance() const { return {name, "_zem", "_tcp", "local"}; }
    [[nodiscard]] mdns_packet packet() const;
    [[nodiscard]] mdns_message message() const;
};

class mdns_peer {
public:
    mdns_peer();

    void send(std::span<const uint8_t> datagram) const;
    void announce(const fake_source& source) const { send(source.packet().bytes()); }

    // Skips ahead to the next such message. Empty when none comes.
    std::optional<mdns_message> next(const std::function<bool(const mdns_message&)>& wanted);
    std::optional<mdns_message> next_query();
    std::optional<mdns_message> next_answer();

    // Of the message returned last.
    std::vector<uint8_t> datagram;
    platform::ipv4_endpoint origin;

private:
    platform::datagram_socket sender_;
    platform::datagram_socket receiver_;
};

}  // namespace Vellumcore::ZEM::test
