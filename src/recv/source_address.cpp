// Reading the address text of a source.
#include "recv/source_address.h"

#include "core/text.h"

namespace Vellumcore::ZEM::Receive {

bool is_plugin_address(const std::string& address) {
    return address.find("://") != address.npos || address.find(":\\\\") != address.npos;
}

std::optional<platform::ipv4_endpoint> parse_host_port(const std::string& address) {
    const size_t colon = address.rfind(':');
    // The last colon parts host from port, and one at the very start leaves no host. Plug-in
    // addresses are turned away before anything is looked up.
    if (colon == address.npos || colon == 0 || is_plugin_address(address)) return std::nullopt;
    const auto port = static_cast<uint16_t>(leading_integer(address.substr(colon + 1)));
    // Checked before the lookup, so that a text without a usable port costs no waiting.
    if (port == 0) return std::nullopt;
    const auto hosts = platform::resolve(address.substr(0, colon));
    if (hosts.empty() || hosts.front() == platform::any_address) return std::nullopt;
    return platform::ipv4_endpoint{hosts.front(), port};
}

}  // namespace Vellumcore::ZEM::Receive
