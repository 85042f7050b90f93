// The process's one multicast DNS engine. It sends from its own interfaces, hears through the machine's relay, and
// hands messages, ticks and interface changes to its users.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "discovery/looping_thread.h"
#include "discovery/mdns_interfaces.h"
#include "discovery/mdns_user.h"
#include "discovery/multicast_ear.h"
#include "discovery/relay_master.h"

namespace Vellumcore::ZEM {

// How an engine goes on after it has tried to reach the relay. When the port was refused for another reason than that
// a master has it, and no master answered, none will come soon: the engine then hears by itself for a while.
enum class relay_plan { use_relay, try_again_soon, hear_alone };
relay_plan plan_relay(bool connected, platform::port_refusal refusal);

class mdns_engine {
public:
    using user = Utilities::mDNS::mDNS_interface_desc;

    explicit mdns_engine(int64_t scan_interval_ms = 10'000);

    void AddInterface(user* added);
    // Waits for any call that is under way.
    void RemoveInterface(user* removed);

    // See mdns_interfaces::send. Any thread may call it.
    bool send(const mdns_packet& packet, const mdns_name* host_name, platform::ipv4_address target) {
        return interfaces_.send(packet, host_name, target);
    }

private:
    void client_pass();
    std::optional<mdns_relay_frame> next_frame();
    void deliver(const mdns_relay_frame& frame);
    void tick();
    void update_interfaces();
    void connect_relay();
    void hear_alone();
    template <class Call>
    void call_users(Call call);

    const int64_t scan_interval_ms_;
    mdns_interfaces interfaces_;

    std::mutex users_mutex_;  // Held while users are called. They may send then.
    std::vector<user*> users_;

    // The rest belongs to the client thread.
    std::unique_ptr<relay_master> master_;
    relay_connection relay_;
    multicast_ear ear_;  // Open only while the engine hears without a relay.
    std::vector<platform::ipv4_address> lost_addresses_;
    std::optional<int64_t> deaf_since_ms_;  // From the loss of the relay to the first frame of the next.
    int64_t next_connect_ms_ = 0;
    int64_t next_scan_ms_ = 0;
    int64_t next_tick_ms_ = 0;
    looping_thread thread_;
};

}  // namespace Vellumcore::ZEM
