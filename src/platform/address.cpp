// The part of the address service that is the same on every system.

#include "platform/address.h"

namespace Vellumcore::ZEM::platform {

std::string address_text(ipv4_address address) {
    std::string text = std::to_string(address & 0xFF);
    for (int shift = 8; shift < 32; shift += 8) text += '.' + std::to_string(address >> shift & 0xFF);
    return text;
}

std::string endpoint_text(const ipv4_endpoint& endpoint) {
    return address_text(endpoint.address) + ':' + std::to_string(endpoint.port);
}

}  // namespace Vellumcore::ZEM::platform
