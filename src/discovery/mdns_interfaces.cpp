// Following the machine's adapters, and paced sending from each.
#include "discovery/mdns_interfaces.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/random.h"
#include "discovery/gateway_probe.h"
#include "platform/debugger.h"
#include "platform/machine_mutex.h"

namespace Vellumcore::ZEM {
namespace {

using std::chrono::milliseconds;

bool is_usable(const platform::network_adapter& adapter) {
    return adapter.has_mac_address && !adapter.addresses.empty() && adapter.addresses.back().address != 0;
}

bool mdns_send_packet(const mdns_packet& packet, const platform::datagram_socket& socket,
                      platform::ipv4_address destination) {
    const platform::machine_mutex_lock turn("Quorix_Windlet_UdpSendMutex", milliseconds(1000));
    std::this_thread::sleep_for(milliseconds(30 + random_below(15)));
    return socket.send_to(packet.bytes(), {destination, mdns_group.port});
}

}  // namespace

mdns_interfaces::changes mdns_interfaces::update(const std::vector<platform::network_adapter>& adapters) {
    const auto stands_for = [](const mdns_interface& entry, const platform::network_adapter& adapter) {
        return is_usable(adapter) && entry.key == adapter.key && entry.local == adapter.addresses.back();
    };
    const std::lock_guard lock(mutex_);
    changes result;
    std::erase_if(entries_, [&](const mdns_interface& entry) {
        const bool gone =
            std::ranges::none_of(adapters, [&](const auto& adapter) { return stands_for(entry, adapter); });
        if (gone) result.removed.push_back(entry.local.address);
        return gone;
    });
    for (const platform::network_adapter& adapter : adapters) {
        const auto known =
            std::ranges::find_if(entries_, [&](const auto& entry) { return stands_for(entry, adapter); });
        if (known != entries_.end()) {
            known->gateway = adapter.gateway;
        } else if (is_usable(adapter)) {
            const platform::adapter_address& local = adapter.addresses.back();
            auto socket = platform::datagram_socket::open_multicast_sender(local.address, mdns_group);
            if (!socket) continue;
            entries_.push_back({adapter.key, local, adapter.gateway, std::move(socket)});
            result.added = true;
        }
    }
    return result;
}

bool mdns_interfaces::probe_gateways() {
    bool answered = false;
    for (mdns_interface& entry : entries_) {
        if (!entry.in_purgatory || entry.gateway == 0 || !icmp_probe(entry.gateway)) continue;
        platform::debugger_print("Removing Purgatory\n");
        entry.in_purgatory = false;
        answered = true;
    }
    return answered;
}

std::vector<platform::ipv4_address> mdns_interfaces::addresses() const {
    std::vector<platform::ipv4_address> list(entries_.size());
    std::ranges::transform(entries_, list.begin(), [](const mdns_interface& entry) { return entry.local.address; });
    return list;
}

bool mdns_interfaces::is_duplicate(const mdns_interface& entry) const {
    return std::any_of(entries_.data(), &entry,
                       [&](const mdns_interface& earlier) { return earlier.local.network() == entry.local.network(); });
}

bool mdns_interfaces::send(const mdns_packet& packet, const mdns_name* host_name, platform::ipv4_address target) {
    const std::lock_guard lock(mutex_);
    bool sent = true;
    for (const mdns_interface& entry : entries_) {
        if (target != 0 ? !entry.local.reaches(target) : is_duplicate(entry)) continue;
        mdns_packet copy = packet;
        if (host_name) {
            copy.write_a(*host_name, entry.local.address);
            copy.write_nsec(*host_name);
        }
        sent = mdns_send_packet(copy, entry.socket, target != 0 ? target : mdns_group.address);
    }
    return sent;
}

}  // namespace Vellumcore::ZEM
