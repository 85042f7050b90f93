// Ties users to the process's engine.
#include "discovery/mdns_user.h"

#include <chrono>
#include <thread>

#include "core/weak_singleton.h"
#include "discovery/mdns_engine.h"

namespace Vellumcore::ZEM::Utilities::mDNS {
namespace {

// Gives a process that is waiting for its turn to send the chance to take it.
void pause_briefly() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + (discovery_clock_ms() & 1)));
}

}  // namespace

mDNS_interface_desc::mDNS_interface_desc() : engine_(weak_singleton<mdns_engine>::instance()) {}

mDNS_interface_desc::~mDNS_interface_desc() = default;

void mDNS_interface_desc::AddInterface() {
    engine_->AddInterface(this);
}

void mDNS_interface_desc::RemoveInterface() {
    engine_->RemoveInterface(this);
}

bool mDNS_interface_desc::send_answer(const mdns_packet& packet, const mdns_name* host_name,
                                      platform::ipv4_address target) {
    pause_briefly();
    return engine_->send(packet, host_name, target);
}

bool mDNS_interface_desc::send_query(const std::vector<mdns_packet>& packets) {
    pause_briefly();
    bool sent = true;
    for (const mdns_packet& packet : packets) sent &= engine_->send(packet, nullptr, 0);
    return sent;
}

}  // namespace Vellumcore::ZEM::Utilities::mDNS
