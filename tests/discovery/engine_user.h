// A user of the multicast DNS engine that counts its calls.
#pragma once

#include <atomic>

#include "discovery/mdns_user.h"

namespace Vellumcore::ZEM::test {

// Counts the engine's calls from construction to destruction, in atomics that a test may read
// while the engine runs.
class engine_user final : private Utilities::mDNS::mDNS_interface_desc {
public:
    engine_user() { AddInterface(); }
    ~engine_user() { RemoveInterface(); }

    std::atomic<int> messages = 0;
    std::atomic<platform::ipv4_address> last_source = 0;
    std::atomic<int> ticks = 0;
    std::atomic<int> changes = 0;

private:
    void on_mdns(const mdns_message& message, int64_t) override {
        // Stored before the count rises, so whoever sees the new count finds this message's
        // address or a later one.
        last_source = message.source_address;
        ++messages;
    }
    void on_tick(int64_t) override { ++ticks; }
    void on_interfaces_changed(const std::vector<platform::ipv4_address>&, int64_t) override { ++changes; }
};

}  // namespace Vellumcore::ZEM::test
