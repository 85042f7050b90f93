// Keeps one source visible on the network for as long as the object lives.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "discovery/announcement.h"
#include "discovery/mdns_user.h"
#include "discovery/schedules.h"

namespace Vellumcore::ZEM {

class discovery;

// Any thread may use it. Renaming and destroying wait for a withdrawal to be sent, some 40 ms for each interface.
class mdns final : private Utilities::mDNS::mDNS_interface_desc {
public:
    // Also keeps the process's discovery server running. Throws when memory or threads run out.
    mdns(const std::string& source_name, uint16_t port, bool company_flag, const std::string& groups);
    ~mdns();

    // The name that finders show: "COMPUTER (source)".
    [[nodiscard]] std::string get_name() const;
    void get_names(std::string& instance_name, std::string& source_name) const;

    // Withdraws the old name and announces the new one four seconds later. False when the name is the same.
    bool set_name(const std::string& source_name);

private:
    void on_mdns(const mdns_message& message, int64_t now_ms) override;
    void on_tick(int64_t now_ms) override;
    void on_interfaces_changed(const std::vector<platform::ipv4_address>& lost_addresses, int64_t now_ms) override;

    void note_query(const mdns_message& message, int64_t now_ms);
    void announce_if_due(int64_t now_ms);
    void send_records(uint32_t ttl, platform::ipv4_address target = 0);

    const std::shared_ptr<discovery> discovery_;
    const std::string computer_name_;

    // Held while sending, so that no announcement overtakes the withdrawal of its name.
    std::mutex mutex_;
    bool announced_ = false;
    send_schedule schedule_;
    int64_t last_tick_ms_;
    pending_queries queries_;

    // These change under both mutexes, so that reading the names never waits for a send.
    mutable std::mutex names_mutex_;
    std::string source_name_;
    announcement records_;
};

}  // namespace Vellumcore::ZEM
