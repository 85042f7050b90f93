// Looks a source up among those that the network finder lists, and chooses a way to it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "discovery/mdns_listener.h"
#include "platform/address.h"

namespace Vellumcore::ZEM::Receive {

struct resolved_source {
    std::string name;
    platform::ipv4_endpoint endpoint;
    platform::ipv4_address local_adapter = platform::any_address;
    int32_t discovery_port = -1;  // Above 0 when the source's machine is to be asked for its other addresses.
};

// The list must not be empty.
platform::ipv4_address random_entry(const std::vector<platform::ipv4_address>& addresses);

// Finds the first source with the name, in any letter case, or without a name the first at the endpoint. Where there
// are several addresses, on either side, it picks one at random.
std::optional<resolved_source> choose_source(const std::vector<source_record>& sources, const std::string& name,
                                             const platform::ipv4_endpoint& endpoint);

// Any thread may use it. It sees this machine's sources too, and follows the user's groups and discovery servers.
class source_resolver {
public:
    std::optional<resolved_source> resolve(const std::string& name, const platform::ipv4_endpoint& endpoint) const {
        return choose_source(finder_.copy_sources(), name, endpoint);
    }

private:
    mdns_listener finder_{false, nullptr, nullptr};
};

}  // namespace Vellumcore::ZEM::Receive
