// Merging answers into the cache, expiring them, and listing them in queries as known answers.
#include "discovery/browse_cache.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/random.h"
#include "core/text.h"
#include "discovery/groups.h"

namespace Vellumcore::ZEM {
namespace {

// Services lapse slightly early: one that expires at 10000 is still kept at 9982 and goes at 9983.
constexpr int64_t expiry_margin_ms = 18;
// Compared before a record is added, so a packet can exceed it by one record and the identifier.
constexpr size_t full_query_size = 2048;

// Leaves the text untouched when the prefix does not match, so that the caller can try the next
// key.
bool strip_prefix(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

}  // namespace

source_record discovery_host_record::to_source() const {
    source_record source;
    source.name = service.instance.front();
    source.address = format_ip_port(service.address, service.port);
    source.ipv4 = service.address;
    source.port = service.port;
    // Strings with other keys are passed over, and where a key comes twice the later string wins.
    for (std::string_view text : txt_strings) {
        if (strip_prefix(text, "company=")) {
            source.company = text;
        } else if (strip_prefix(text, "groups=")) {
            source.groups = split_group_list(text);
        } else if (strip_prefix(text, "discovery=")) {
            source.discovery_port = leading_integer(text);
        }
    }
    return source;
}

browse_cache::browse_cache() : sender_id_() {
    // Advertisers remember a query by its address together with this identifier, which can tell
    // apart two browsers on one machine.
    for (uint8_t& byte : sender_id_) byte = static_cast<uint8_t>(random_below(256));
}

bool browse_cache::merge(const mdns_message& message, int64_t now_ms) {
    bool changed = false;
    for (const mdns_service& heard : mdns_extract_services(message, zem_service_type(), now_ms)) {
        // The operator does not short-circuit, so every service is merged even after one has
        // changed.
        changed |= merge_record({heard, mdns_match_service(message, heard.instance)});
    }
    return changed;
}

bool browse_cache::merge_record(discovery_host_record record) {
    std::vector<discovery_host_record>& records = hosts_[record.service.address];
    for (discovery_host_record& known : records) {
        if (known.service.instance != record.service.instance) continue;
        // Compared before the move overwrites the known record. It is replaced even when this
        // finds no change, since the new expiry time and TXT strings must be kept.
        const bool changed = known.service.alive != record.service.alive || known.service.port != record.service.port;
        known = std::move(record);
        return changed;
    }
    records.push_back(std::move(record));
    return true;
}

bool browse_cache::expire(int64_t now_ms) {
    bool expired = false;
    for (auto& [address, records] : hosts_) {
        for (discovery_host_record& record : records) {
            // Services already gone are skipped, or each tick would report them again.
            if (!record.service.alive || record.service.expires_ms >= now_ms + expiry_margin_ms) continue;
            record.service.alive = false;
            expired = true;
        }
    }
    return expired;
}

std::vector<mdns_packet> browse_cache::make_query(const address_list& local_addresses, int64_t now_ms) const {
    const mdns_name service_type = zem_service_type();
    mdns_packet question(dns::query_flags);
    question.write_question(service_type);

    // Every packet starts as a copy of the question and so is a full query by itself. With nothing
    // cached, one packet still goes out.
    std::vector<mdns_packet> packets{question};
    bool listed_own_sources = false;
    for (const auto& [address, records] : hosts_) {
        // This machine's sources are heard once for each of its addresses, and listing them once is enough.
        if (holds_address(local_addresses, address) && std::exchange(listed_own_sources, true)) continue;
        for (const discovery_host_record& record : records) {
            if (!record.service.alive) continue;
            if (packets.back().bytes().size() >= full_query_size) packets.push_back(question);
            // Whole seconds, rounded down: 4999 ms gives 4. The floor of zero keeps an overdue
            // record from turning into a huge unsigned lifetime.
            const int64_t seconds_left = std::max<int64_t>(record.service.expires_ms - now_ms, 0) / 1000;
            packets.back().write_ptr(service_type, false, static_cast<uint32_t>(seconds_left), record.service.instance);
        }
    }
    // Added once the lists are complete, so that it closes each packet.
    for (mdns_packet& packet : packets) packet.write_opt_guid(sender_id_);
    return packets;
}

}  // namespace Vellumcore::ZEM
