// What a finder knows about one source.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/address.h"

namespace Vellumcore::ZEM {

struct source_record {
    std::string name;     // For sources of this library, "COMPUTER (source)".
    std::string address;  // format_ip_port(ipv4, port).
    platform::ipv4_address ipv4 = 0;
    int32_t port = 0;
    int32_t discovery_port = -1;  // Of the discovery server on the source's machine; -1 when it has none.
    std::string company;
    std::vector<std::string> groups;
    std::vector<platform::ipv4_address>
        local_adapters;  // Our addresses on the source's subnet. Only from multicast DNS.
    std::vector<platform::ipv4_address>
        machine_addresses;  // The source machine's addresses. Only from discovery servers.
};

std::string format_ip_port(platform::ipv4_address ipv4, int32_t port);

// The order of source lists: without regard to ASCII letter case, and with bytes above 127 before all others.
bool source_name_less(std::string_view a, std::string_view b);

// Whether two lists of sources hold the same names and ports in the same order. Nothing else counts as a change.
template <class Record>
bool source_lists_equal(const std::vector<Record>& a, const std::vector<Record>& b) {
    return std::ranges::equal(a, b,
                              [](const Record& x, const Record& y) { return x.name == y.name && x.port == y.port; });
}

}  // namespace Vellumcore::ZEM
