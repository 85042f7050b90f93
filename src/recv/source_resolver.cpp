// The choice of a way to a listed source.
#include "recv/source_resolver.h"

#include <algorithm>

#include "core/random.h"
#include "core/text.h"

namespace Vellumcore::ZEM::Receive {
namespace {

platform::ipv4_endpoint endpoint_of(const source_record& source) {
    return {source.ipv4, static_cast<uint16_t>(source.port)};
}

}  // namespace

platform::ipv4_address random_entry(const std::vector<platform::ipv4_address>& addresses) {
    return addresses[random_below(static_cast<uint32_t>(addresses.size()))];
}

std::optional<resolved_source> choose_source(const std::vector<source_record>& sources, const std::string& name,
                                             const platform::ipv4_endpoint& endpoint) {
    const auto source = std::ranges::find_if(sources, [&](const source_record& listed) {
        // An empty name switches the search to address and port, and both must match.
        return name.empty() ? endpoint_of(listed) == endpoint : equals_ignoring_case(listed.name, name);
    });
    if (source == sources.end()) return std::nullopt;

    // A name that was asked for keeps the caller's letter case, even if the list spells it
    // otherwise.
    resolved_source resolved{name.empty() ? source->name : name, endpoint_of(*source)};
    // With one adapter or none there is no choice to make, and `local_adapter` stays
    // `any_address`.
    if (source->local_adapters.size() > 1) resolved.local_adapter = random_entry(source->local_adapters);
    // A caller that gave an endpoint gets that same endpoint, with no other address tried.
    if (name.empty()) return resolved;

    if (source->machine_addresses.size() > 1) {
        // Only the address changes; the port remains the listed one.
        resolved.endpoint.address = random_entry(source->machine_addresses);
    } else {
        resolved.discovery_port = source->discovery_port;
    }
    return resolved;
}

}  // namespace Vellumcore::ZEM::Receive
