// All that is needed to receive from one source.
#pragma once

#include <cstdint>

#include "recv/control_texts.h"
#include "zem/plugin.h"

namespace Vellumcore::ZEM::Receive {

struct recv_routing_settings {
    static constexpr int most_hops = 3;

    int depth = most_hops;     // How many more times the request may be routed or fail over.
    source_target failover{};  // Handed down by the source that routed here.
};

struct recv_request {
    source_target source;
    ZEM_recv_callbacks* callbacks = nullptr;
    uint32_t port_class = 0;
    recv_routing_settings routing{};
};

}  // namespace Vellumcore::ZEM::Receive
