// The base of everything that speaks multicast DNS: advertisements, the discovery server and finders.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "discovery/mdns_message.h"
#include "discovery/mdns_packet.h"

namespace Vellumcore::ZEM {

class mdns_engine;

namespace Utilities::mDNS {

// Keeps the process's engine alive. The engine makes all its calls on one thread of its own.
class mDNS_interface_desc {
public:
    mDNS_interface_desc(const mDNS_interface_desc&) = delete;
    mDNS_interface_desc& operator=(const mDNS_interface_desc&) = delete;

    virtual void on_mdns(const mdns_message& message, int64_t now_ms) = 0;
    // About once a second.
    virtual void on_tick(int64_t now_ms) = 0;
    // With the addresses that the machine has lately lost.
    virtual void on_interfaces_changed(const std::vector<platform::ipv4_address>& lost_addresses, int64_t now_ms) = 0;

protected:
    mDNS_interface_desc();
    ~mDNS_interface_desc();

    // The calls come between these two, so the first is a constructor's last step and the second a destructor's first.
    // Neither may be used from inside a call.
    void AddInterface();
    void RemoveInterface();

    // As mdns_interfaces::send, after a pause of 2 or 3 ms.
    bool send_answer(const mdns_packet& packet, const mdns_name* host_name, platform::ipv4_address target = 0);
    // False when any of the packets failed.
    bool send_query(const std::vector<mdns_packet>& packets);

private:
    std::shared_ptr<mdns_engine> engine_;
};

}  // namespace Utilities::mDNS
}  // namespace Vellumcore::ZEM
