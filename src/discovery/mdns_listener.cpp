// Builds the finder's source list from what it has heard, and decides when to ask again.
#include "discovery/mdns_listener.h"

#include <algorithm>
#include <utility>

#include "core/c_interface.h"
#include "discovery/groups.h"
#include "platform/settings.h"

namespace Vellumcore::ZEM {
namespace {

constexpr int64_t scan_interval_ms = 15'000;

std::vector<std::string> groups_to_receive(const char* text) {
    std::vector<std::string> groups = split_group_list(text ? text : platform::user_setting("Groups", "Receive"));
    if (groups.empty()) groups.emplace_back(default_group);
    return groups;
}

}  // namespace

mdns_listener::mdns_listener(bool hide_local, const char* groups, const char* addresses)
    : hide_local_(hide_local),
      groups_(groups_to_receive(groups)),
      servers_(parse_server_list(addresses ? addresses : platform::user_setting("Networks", "IPs"))) {
    update_interfaces(discovery_clock_ms());
    schedule_ = {};  // The first scan is no change of interfaces.
    i_zem_find_remote_update& owner = *this;
    for (const platform::ipv4_endpoint& server : servers_) clients_.emplace_back(owner, server);
    AddInterface();
}

mdns_listener::~mdns_listener() {
    RemoveInterface();
}

std::vector<source_record> mdns_listener::copy_sources() const {
    const std::lock_guard lock(mutex_);
    std::vector<source_record> copy = sources_;
    std::ranges::stable_sort(copy, source_name_less, &source_record::name);
    return copy;
}

bool mdns_listener::wait_for_change(uint32_t timeout_ms) {
    std::unique_lock lock(mutex_);
    if (timeout_ms > 0) change_signal_.wait_until(lock, deadline_after(timeout_ms), [&] { return sources_changed_; });
    return std::exchange(sources_changed_, false);
}

void mdns_listener::signal_change() {
    const std::lock_guard lock(mutex_);
    sources_changed_ = true;
    change_signal_.notify_all();
}

void mdns_listener::on_mdns(const mdns_message& message, int64_t now_ms) {
    const std::lock_guard lock(mutex_);
    if (cache_.merge(message, now_ms)) {
        schedule_.send_twice(next_tick_delay_ms());
        rebuild_sources();
    }
    update_interfaces(now_ms);
}

void mdns_listener::on_tick(int64_t now_ms) {
    std::unique_lock lock(mutex_);
    const bool expired = cache_.expire(now_ms);
    if (expired) rebuild_sources();
    if (expired || schedule_.is_due(now_ms)) {
        schedule_.on_sent(now_ms);
        const std::vector<mdns_packet> query = cache_.make_query(interfaces_, now_ms);
        lock.unlock();
        const bool sent = send_query(query);
        lock.lock();
        if (!sent) schedule_.on_send_failed();
    }
    update_interfaces(now_ms);
}

void mdns_listener::on_interfaces_changed(const std::vector<platform::ipv4_address>& /*lost_addresses*/,
                                          int64_t now_ms) {
    const std::lock_guard lock(mutex_);
    schedule_.send_twice(send_schedule::retry_delay_ms);
    // The sources of this machine are about to be announced from the new addresses, and must be known as local then.
    next_scan_ms_ = now_ms;
    update_interfaces(now_ms);
}

void mdns_listener::on_remote_update(const platform::ipv4_endpoint& server, std::vector<source_record> records) {
    const std::lock_guard lock(mutex_);
    remote_records_[server] = std::move(records);
    rebuild_sources();
}

void mdns_listener::update_interfaces(int64_t now_ms) {
    if (now_ms < next_scan_ms_) return;
    next_scan_ms_ = now_ms + scan_interval_ms;
    auto found = read_local_addresses();
    if (!found) return;
    std::ranges::sort(*found, browse_cache::ascending(), &platform::adapter_address::address);
    if (*found == interfaces_) return;
    interfaces_ = std::move(*found);
    schedule_.send_twice(send_schedule::retry_delay_ms);
}

std::vector<source_record> mdns_listener::collect_sources() const {
    std::vector<source_record> sources;
    for (const auto& [address, records] : cache_.hosts()) {
        if (address == platform::loopback_address || (hide_local_ && holds_address(interfaces_, address))) continue;
        for (const discovery_host_record& record : records) {
            if (!record.service.alive) continue;
            sources.push_back(record.to_source());
            sources.back().local_adapters = addresses_facing(interfaces_, address);
        }
    }
    for (const platform::ipv4_endpoint& server : servers_) {
        const auto listed = remote_records_.find(server);
        if (listed != remote_records_.end())
            sources.insert(sources.end(), listed->second.begin(), listed->second.end());
    }
    std::erase_if(sources, [&](const source_record& source) { return !share_a_group(groups_, source.groups); });
    return sources;
}

void mdns_listener::rebuild_sources() {
    std::vector<source_record> sources = collect_sources();
    if (source_lists_equal(sources, sources_)) return;
    sources_ = std::move(sources);
    sources_changed_ = true;
    change_signal_.notify_all();
}

}  // namespace Vellumcore::ZEM
