// The machine's network adapters, their IPv4 addresses and their gateways.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/address.h"

namespace Vellumcore::ZEM::platform {

struct adapter_address {
    ipv4_address address = 0;
    ipv4_address mask = 0;

    [[nodiscard]] ipv4_address network() const { return address & mask; }
    [[nodiscard]] bool reaches(ipv4_address other) const { return (other & mask) == network(); }
    bool operator==(const adapter_address&) const = default;
};

struct network_adapter {
    uint64_t key = 0;              // Tells this adapter from the others for as long as it exists.
    bool has_mac_address = false;  // True for Ethernet and its like, false for tunnels.
    std::vector<adapter_address> addresses;
    ipv4_address gateway = 0;  // 0 when there is none.
};

// The adapters that are up, in the system's order. Loopback is no adapter. Empty when the system cannot say.
std::optional<std::vector<network_adapter>> list_adapters();

}  // namespace Vellumcore::ZEM::platform
