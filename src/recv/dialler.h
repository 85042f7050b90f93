// Opens the TCP connection to a sender, from a local port that tells the sender what the connection is for.
#pragma once

#include "net/stop_signal.h"
#include "platform/socket.h"
#include "recv/source_resolver.h"

namespace Vellumcore::ZEM::Receive {

// The sender holds back the first picture by the local port modulo 3, which is 1 for port class 0, and 0 for class 1.
// Waits as long as the system keeps trying. The socket is empty when that fails, or when the signal is raised.
platform::tcp_socket dial(const resolved_source& source, uint32_t port_class, const stop_signal& stop);

}  // namespace Vellumcore::ZEM::Receive
