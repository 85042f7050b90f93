// The finder of network sources: it browses multicast DNS and reads the configured discovery servers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "discovery/browse_cache.h"
#include "discovery/discovery_client.h"
#include "discovery/mdns_user.h"
#include "discovery/schedules.h"
#include "discovery/source_record.h"

namespace Vellumcore::ZEM {

// Any thread may use it.
class mdns_listener final : private Utilities::mDNS::mDNS_interface_desc, private i_zem_find_remote_update {
public:
    // Null texts stand for the user's settings. Waits for the host names among the addresses to be looked up.
    // Throws when memory or threads run out.
    mdns_listener(bool hide_local, const char* groups, const char* addresses);
    ~mdns_listener();

    // Sorted by name. A source that is heard in several ways is listed once for each.
    [[nodiscard]] std::vector<source_record> copy_sources() const;

    // Whether the list has changed since this last answered true. 0 only tests; UINT32_MAX waits without limit.
    bool wait_for_change(uint32_t timeout_ms);
    // Makes a wait answer true although the list is the same.
    void signal_change();

private:
    void on_mdns(const mdns_message& message, int64_t now_ms) override;
    void on_tick(int64_t now_ms) override;
    void on_interfaces_changed(const std::vector<platform::ipv4_address>& lost_addresses, int64_t now_ms) override;
    void on_remote_update(const platform::ipv4_endpoint& server, std::vector<source_record> records) override;

    // These need the mutex.
    void update_interfaces(int64_t now_ms);
    [[nodiscard]] std::vector<source_record> collect_sources() const;
    void rebuild_sources();

    const bool hide_local_;
    const std::vector<std::string> groups_;
    const std::vector<platform::ipv4_endpoint> servers_;

    mutable std::mutex mutex_;  // Never held while sending.
    send_schedule schedule_;
    browse_cache cache_;
    address_list interfaces_;
    int64_t next_scan_ms_ = 0;
    std::map<platform::ipv4_endpoint, std::vector<source_record>> remote_records_;
    std::vector<source_record> sources_;
    bool sources_changed_ = false;
    std::condition_variable change_signal_;

    // They call in from their own threads, so they come last and end first.
    std::list<discovery_client> clients_;
};

}  // namespace Vellumcore::ZEM
