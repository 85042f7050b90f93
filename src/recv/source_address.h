// Reading the address text of a source.
#pragma once

#include <optional>
#include <string>

#include "platform/address.h"

namespace Vellumcore::ZEM::Receive {

// An address with "://", or with a colon and two backslashes, is for a plug-in and never tried on the network.
bool is_plugin_address(const std::string& address);

// Reads "host:port". Nothing unless the port is not 0 and the host has an address, which can take seconds to learn.
std::optional<platform::ipv4_endpoint> parse_host_port(const std::string& address);

}  // namespace Vellumcore::ZEM::Receive
