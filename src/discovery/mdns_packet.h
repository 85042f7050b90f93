// Builds the DNS messages that the library sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "discovery/mdns_message.h"

namespace Vellumcore::ZEM {

// Entries must be written in the order of their sections: the question, then PTR records, then the others.
// A writer that answers false has left the packet as it was: a name or a string was too long, or the packet is full.
class mdns_packet {
public:
    static constexpr size_t max_size = 9216;

    explicit mdns_packet(uint16_t flags);

    bool write_question(const mdns_name& service_type);
    bool write_ptr(const mdns_name& name, bool cache_flush, uint32_t ttl, const mdns_name& target);
    bool write_srv(const mdns_name& name, uint32_t ttl, uint16_t port, const mdns_name& target);
    bool write_txt(const mdns_name& name, uint32_t ttl, const std::vector<std::string>& strings);
    // At the withdrawal TTL it is a goodbye for that address alone, without the cache-flush bit, which would make
    // caches drop the host's live addresses too.
    bool write_a(const mdns_name& host, platform::ipv4_address address, uint32_t ttl = dns::record_ttl);
    // Says that the host has no record but its A record, which spares queriers the wait for an IPv6 address.
    bool write_nsec(const mdns_name& host);
    bool write_opt_guid(const mdns_sender_id& identifier);

    [[nodiscard]] std::span<const uint8_t> bytes() const { return bytes_; }

private:
    // The offset of each section's count in the header.
    enum class section { question = 4, answer = 6, additional = 10 };

    struct written_suffix {
        size_t offset;
        mdns_name labels;
    };

    template <class Fill>
    bool write_entry(section where, Fill fill);
    template <class Fill>
    bool write_record(section where, const mdns_name& name, uint16_t type, uint16_t record_class, uint32_t ttl,
                      Fill fill_data);

    void put16(size_t value);
    void put32(uint32_t value);
    void put_string(const std::string& text, size_t limit);
    void put_name(const mdns_name& name);

    std::vector<uint8_t> bytes_;
    std::vector<written_suffix> suffixes_;
    bool entry_is_sound_ = true;
};

}  // namespace Vellumcore::ZEM
