// Address texts and host names through Windows Sockets.
#include "platform/address.h"

#include "platform/windows/native_socket.h"

namespace Vellumcore::ZEM::platform {

std::optional<ipv4_address> parse_address(const std::string& text) {
    ipv4_address address = any_address;
    return inet_pton(AF_INET, text.c_str(), &address) == 1 ? std::optional(address) : std::nullopt;
}

std::vector<ipv4_address> resolve(const std::string& host) {
    if (const auto address = parse_address(host)) return {*address};
    // Windows would answer an empty name with this machine's addresses.
    if (host.empty()) return {};

    ensure_winsock();
    const ADDRINFOA wanted{0, AF_INET, SOCK_STREAM, IPPROTO_TCP, 0, nullptr, nullptr, nullptr};
    ADDRINFOA* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &wanted, &list) != 0) return {};

    std::vector<ipv4_address> addresses;
    for (const std::unique_ptr<ADDRINFOA, decltype(&freeaddrinfo)> owner(list, freeaddrinfo); list;
         list = list->ai_next) {
        addresses.push_back(address_of(list->ai_addr));
    }
    return addresses;
}

}  // namespace Vellumcore::ZEM::platform
