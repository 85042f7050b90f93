// The services that a browser has heard of. The finder and the discovery server each keep one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "discovery/local_addresses.h"
#include "discovery/mdns_message.h"
#include "discovery/mdns_packet.h"
#include "discovery/source_record.h"

namespace Vellumcore::ZEM {

struct discovery_host_record {
    mdns_service service;
    std::vector<std::string> txt_strings;

    // The source that the record describes, without its local adapters.
    [[nodiscard]] source_record to_source() const;
};

class browse_cache {
public:
    struct ascending {
        bool operator()(platform::ipv4_address a, platform::ipv4_address b) const {
            return byte_swap(a) < byte_swap(b);
        }
    };
    using host_map = std::map<platform::ipv4_address, std::vector<discovery_host_record>, ascending>;

    // Draws the identifier that the queries carry.
    browse_cache();

    // Each answers whether a service came, went or moved to another port. New TXT strings alone are no change, and
    // the withdrawal of a service never heard is news.
    bool merge(const mdns_message& message, int64_t now_ms);
    bool expire(int64_t now_ms);

    void clear() { hosts_.clear(); }

    // By ascending address; for one address, in the order in which they were first heard. A service that went stays,
    // no longer alive, so that the news of its going comes once.
    [[nodiscard]] const host_map& hosts() const { return hosts_; }

    // One or more packets that ask for all sources and list those that need not answer.
    [[nodiscard]] std::vector<mdns_packet> make_query(const address_list& local_addresses, int64_t now_ms) const;

private:
    bool merge_record(discovery_host_record record);

    mdns_sender_id sender_id_;
    host_map hosts_;
};

}  // namespace Vellumcore::ZEM
