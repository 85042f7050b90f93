// The DNS records that describe one source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/mdns_packet.h"

namespace Vellumcore::ZEM {

struct announcement {
    mdns_name instance;
    mdns_name host_name;
    uint16_t port = 0;
    std::vector<std::string> txt_strings;

    // The PTR, SRV and TXT records. The engine adds the host's address, which differs from interface to interface.
    [[nodiscard]] mdns_packet to_packet(uint32_t ttl) const;
};

// The first label is "COMPUTER (source)". A source name too long for one label is cut between two characters.
mdns_name make_instance_name(const std::string& computer_name, std::string_view source_name);

mdns_name make_host_name(const std::string& computer_name, uint16_t port);

// Groups that do not fit into one string are left out. A negative port stands for no discovery server.
std::vector<std::string> make_txt_strings(bool company_flag, std::string_view groups, int discovery_port);

}  // namespace Vellumcore::ZEM
