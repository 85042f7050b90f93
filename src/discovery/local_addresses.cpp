// Flattens the adapter list into addresses, and searches them.
#include "discovery/local_addresses.h"

#include <algorithm>

namespace Vellumcore::ZEM {

std::optional<address_list> read_local_addresses() {
    const auto adapters = platform::list_adapters();
    if (!adapters) return std::nullopt;
    address_list list;
    for (const platform::network_adapter& adapter : *adapters) {
        for (const platform::adapter_address& entry : adapter.addresses) {
            if (!holds_address(list, entry.address)) list.push_back(entry);
        }
    }
    return list;
}

bool holds_address(const address_list& list, platform::ipv4_address address) {
    return std::ranges::find(list, address, &platform::adapter_address::address) != list.end();
}

std::vector<platform::ipv4_address> addresses_facing(const address_list& list, platform::ipv4_address peer) {
    std::vector<platform::ipv4_address> facing;
    for (const platform::adapter_address& entry : list) {
        if (entry.reaches(peer)) facing.push_back(entry.address);
    }
    return facing;
}

}  // namespace Vellumcore::ZEM
