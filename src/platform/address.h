// IPv4 addresses and their texts.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vellumcore::ZEM::platform {

// In network order: the first number of the dotted text is the first byte in memory.
using ipv4_address = uint32_t;

constexpr ipv4_address make_address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t{a} | uint32_t{b} << 8 | uint32_t{c} << 16 | uint32_t{d} << 24;
}

constexpr ipv4_address any_address = 0;
constexpr ipv4_address loopback_address = make_address(127, 0, 0, 1);

constexpr bool is_loopback(ipv4_address address) {
    return (address & 0xFF) == 127;
}

struct ipv4_endpoint {
    ipv4_address address = any_address;
    uint16_t port = 0;  // a plain number, not in network order

    // NOLINTNEXTLINE(modernize-use-nullptr): the check takes the 0 that a comparison is tested against for a pointer.
    auto operator<=>(const ipv4_endpoint&) const = default;
};

// "192.0.2.1" and "192.0.2.1:5961".
std::string address_text(ipv4_address address);
std::string endpoint_text(const ipv4_endpoint& endpoint);

// Takes four decimal numbers with dots between them, and nothing else.
std::optional<ipv4_address> parse_address(const std::string& text);

// The addresses of a host name or dotted text, or none. Asking for a name can block for seconds.
std::vector<ipv4_address> resolve(const std::string& host);

}  // namespace Vellumcore::ZEM::platform
