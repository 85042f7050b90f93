// Address texts and host names through the C library's resolver.
#include "platform/address.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <memory>

namespace Vellumcore::ZEM::platform {

std::optional<ipv4_address> parse_address(const std::string& text) {
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
    return address.s_addr;
}

std::vector<ipv4_address> resolve(const std::string& host) {
    if (const auto address = parse_address(host)) return {*address};

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* first = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &first) != 0) return {};
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(first, freeaddrinfo);

    std::vector<ipv4_address> addresses;
    for (const addrinfo* entry = first; entry; entry = entry->ai_next) {
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    }
    return addresses;
}

}  // namespace Vellumcore::ZEM::platform
