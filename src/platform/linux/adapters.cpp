// Adapters from getifaddrs, and their gateways from the routing table.
#include "platform/adapters.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace Vellumcore::ZEM::platform {
namespace {

// IFF_LOWER_UP: the link has a carrier. Unlike IFF_RUNNING, it does not lag behind.
constexpr unsigned has_carrier = 1U << 16;

bool is_working_adapter(const ifaddrs& entry) {
    return entry.ifa_addr && (entry.ifa_flags & (IFF_UP | has_carrier | IFF_LOOPBACK)) == (IFF_UP | has_carrier);
}

// An address may carry a label of its own, such as "eth0:1".
unsigned index_of(const std::string& label) {
    return if_nametoindex(label.substr(0, label.find(':')).c_str());
}

ipv4_address address_of(const sockaddr* address) {
    return address ? reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr : any_address;
}

void add_entry(const ifaddrs& entry, std::vector<network_adapter>& adapters) {
    const unsigned index = index_of(entry.ifa_name);
    auto adapter = std::ranges::find(adapters, index, &network_adapter::key);
    if (adapter == adapters.end()) {
        adapter = adapters.emplace(adapters.end());
        adapter->key = index;
    }
    if (entry.ifa_addr->sa_family == AF_PACKET) {
        adapter->has_mac_address = reinterpret_cast<const sockaddr_ll*>(entry.ifa_addr)->sll_halen == 6;
    } else if (entry.ifa_addr->sa_family == AF_INET) {
        adapter->addresses.push_back({address_of(entry.ifa_addr), address_of(entry.ifa_netmask)});
    }
}

void add_gateways(std::vector<network_adapter>& adapters) {
    const std::unique_ptr<FILE, int (*)(FILE*)> table(std::fopen("/proc/net/route", "re"), std::fclose);
    std::array<char, 256> line{};
    while (table && std::fgets(line.data(), line.size(), table.get())) {
        std::istringstream fields(line.data());
        fields.imbue(std::locale::classic());
        std::string name;
        ipv4_address destination = 0;
        ipv4_address gateway = 0;
        unsigned flags = 0;
        fields >> name >> std::hex >> destination >> gateway >> flags;
        if (!fields || destination != any_address || !(flags & RTF_GATEWAY)) continue;
        const auto adapter = std::ranges::find(adapters, index_of(name), &network_adapter::key);
        if (adapter != adapters.end() && adapter->gateway == 0) adapter->gateway = gateway;
    }
}

}  // namespace

std::optional<std::vector<network_adapter>> list_adapters() {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) return std::nullopt;
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(first, freeifaddrs);

    std::vector<network_adapter> adapters;
    for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
        if (is_working_adapter(*entry)) add_entry(*entry, adapters);
    }
    add_gateways(adapters);
    return adapters;
}

}  // namespace Vellumcore::ZEM::platform
