// The decisions of routing and failover.
#include "recv/routing.h"

#include "core/text.h"
#include "recv/source_address.h"

namespace Vellumcore::ZEM::Receive {
namespace {

bool is_same_source(const source_target& a, const source_target& b) {
    // Addresses count only when neither side has a name; a named source never matches an unnamed
    // one, even at the same address.
    return a.name.empty() && b.name.empty() ? a.address == b.address : equals_ignoring_case(a.name, b.name);
}

}  // namespace

route_action decide_route(const source_target& wanted, const source_target& current,
                          const platform::ipv4_endpoint& own) {
    if (is_same_source(wanted, current)) return route_action::keep;
    // An address that yields no endpoint compares unequal to `own`, so it still redirects. The
    // comparison may have to resolve a host name, which the test above avoids while the route is
    // unchanged.
    if (!wanted.empty() && parse_host_port(wanted.address) != own) return route_action::redirect;
    return current.empty() ? route_action::keep : route_action::end;
}

bool may_fail_over(const source_target& failover, const std::string& own_name, const platform::ipv4_endpoint& own) {
    if (failover.empty() || (!own_name.empty() && equals_ignoring_case(failover.name, own_name))) return false;
    // A failover source whose address yields no endpoint passes here as well.
    return parse_host_port(failover.address) != own;
}

}  // namespace Vellumcore::ZEM::Receive
