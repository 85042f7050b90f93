// The decisions of routing and failover: when another source takes the place of a connection's own.
#pragma once

#include <optional>

#include "platform/address.h"
#include "recv/control_texts.h"

namespace Vellumcore::ZEM::Receive {

enum class route_action { keep, redirect, end };

// What a routing element asks of a connection to `own`. Empty sources stand for no route.
route_action decide_route(const source_target& wanted, const source_target& current,
                          const platform::ipv4_endpoint& own);

// Whether there is a failover source, and it is not the one that has failed.
bool may_fail_over(const source_target& failover, const std::string& own_name, const platform::ipv4_endpoint& own);

}  // namespace Vellumcore::ZEM::Receive
