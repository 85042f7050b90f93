// This machine's own IPv4 addresses.
#pragma once

#include <optional>
#include <vector>

#include "platform/adapters.h"

namespace Vellumcore::ZEM {

using address_list = std::vector<platform::adapter_address>;

// Each address of the adapters that are up, once, in the system's order. Empty when the system cannot say.
std::optional<address_list> read_local_addresses();

bool holds_address(const address_list& list, platform::ipv4_address address);

// The addresses of the list whose subnet holds the peer.
std::vector<platform::ipv4_address> addresses_facing(const address_list& list, platform::ipv4_address peer);

}  // namespace Vellumcore::ZEM
