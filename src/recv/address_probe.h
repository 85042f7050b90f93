// Asks a sender's discovery server which addresses its machine has, so that receivers spread over them.
#pragma once

#include <string_view>
#include <vector>

#include "net/stop_signal.h"
#include "platform/address.h"

namespace Vellumcore::ZEM::Receive {

// The texts of the "address" elements in a server's document.
std::vector<std::string> listed_addresses(std::string_view document);

// One of the listed addresses at random. It is the server's own when fewer than two are of use, or when they do not
// come within 200 ms.
platform::ipv4_address probe_address(const platform::ipv4_endpoint& server, const stop_signal& stop);

}  // namespace Vellumcore::ZEM::Receive
