// Adapters and their gateways from IP Helper.
#include "platform/adapters.h"

#include "platform/windows/native_socket.h"
// After the system's other headers, which it needs.
#include <iphlpapi.h>

namespace Vellumcore::ZEM::platform {
namespace {

network_adapter describe(const IP_ADAPTER_ADDRESSES& entry) {
    network_adapter adapter{entry.Luid.Value, entry.PhysicalAddressLength == 6, {}, any_address};
    for (const auto* unicast = entry.FirstUnicastAddress; unicast; unicast = unicast->Next) {
        ULONG mask = 0;
        ConvertLengthToIpv4Mask(unicast->OnLinkPrefixLength, &mask);
        adapter.addresses.push_back({address_of(unicast->Address.lpSockaddr), static_cast<ipv4_address>(mask)});
    }
    if (entry.FirstGatewayAddress) adapter.gateway = address_of(entry.FirstGatewayAddress->Address.lpSockaddr);
    return adapter;
}

}  // namespace

std::optional<std::vector<network_adapter>> list_adapters() {
    constexpr ULONG flags = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                            GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME;
    std::vector<IP_ADAPTER_ADDRESSES> space;
    ULONG size = 15'360;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    while (result == ERROR_BUFFER_OVERFLOW) {
        space.resize(size / sizeof space[0] + 1);
        result = GetAdaptersAddresses(AF_INET, flags, nullptr, space.data(), &size);
    }

    std::vector<network_adapter> adapters;
    if (result == ERROR_NO_DATA) return adapters;
    if (result != ERROR_SUCCESS) return std::nullopt;
    for (const IP_ADAPTER_ADDRESSES* entry = space.data(); entry; entry = entry->Next) {
        if (entry->OperStatus == IfOperStatusUp && entry->IfType != IF_TYPE_SOFTWARE_LOOPBACK) {
            adapters.push_back(describe(*entry));
        }
    }
    return adapters;
}

}  // namespace Vellumcore::ZEM::platform
