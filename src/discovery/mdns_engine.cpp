// The engine's client thread.
#include "discovery/mdns_engine.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/debugger.h"

namespace Vellumcore::ZEM {
namespace {

constexpr int64_t first_tick_ms = 60;
constexpr int64_t tick_interval_ms = 1000;
constexpr int64_t connect_interval_ms = 30;
// A port that the system keeps back stays so for a while, and each attempt holds the thread up to a second.
constexpr int64_t lone_connect_interval_ms = 10'000;
constexpr int64_t connect_timeout_ms = 1000;
// What an engine that hears alone reads in one pass at most, so that datagrams that the filter drops cannot hold up a
// tick.
constexpr int datagrams_per_pass = 64;
// A query is wasted while its answers cannot be heard, so ticks wait this long for a relay.
constexpr int64_t relay_patience_ms = 3000;

void trace(const char* operation, const void* user) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%s: 0x%p\n", operation, user);
    platform::debugger_print(text.data());
}

}  // namespace

relay_plan plan_relay(bool connected, platform::port_refusal refusal) {
    if (connected) return relay_plan::use_relay;
    const bool master_may_come = refusal == platform::port_refusal::none || refusal == platform::port_refusal::in_use;
    return master_may_come ? relay_plan::try_again_soon : relay_plan::hear_alone;
}

mdns_engine::mdns_engine(int64_t scan_interval_ms) : scan_interval_ms_(scan_interval_ms) {
    update_interfaces();
    connect_relay();
    next_tick_ms_ = discovery_clock_ms() + first_tick_ms;
    thread_.start(platform::thread_priority::below_normal, [this] { client_pass(); });
}

void mdns_engine::AddInterface(user* added) {
    const std::lock_guard lock(users_mutex_);
    users_.push_back(added);
    trace("AddInterface", added);
}

void mdns_engine::RemoveInterface(user* removed) {
    const std::lock_guard lock(users_mutex_);
    trace("RemoveInterface", removed);
    std::erase(users_, removed);
}

template <class Call>
void mdns_engine::call_users(Call call) {
    const std::lock_guard lock(users_mutex_);
    for (user* each : users_) call(*each, discovery_clock_ms());
}

// Handles one frame at most, so that steady traffic cannot hold up a tick.
void mdns_engine::client_pass() {
    if (const auto frame = next_frame()) {
        deliver(*frame);
    } else {
        std::array watches{relay_.watch(), ear_.watch()};
        const int64_t wake_ms = relay_.is_open() ? next_tick_ms_ : std::min(next_tick_ms_, next_connect_ms_);
        thread_.signal().wait(watches, at_ms(wake_ms));
        relay_.transfer(discovery_clock_ms());
    }
    if (thread_.signal().raised()) return;
    if (!relay_.is_open() && discovery_clock_ms() >= next_connect_ms_) connect_relay();
    if (discovery_clock_ms() >= next_tick_ms_) tick();
}

std::optional<mdns_relay_frame> mdns_engine::next_frame() {
    if (auto frame = relay_.next_frame()) return frame;
    int budget = datagrams_per_pass;
    return ear_.next(budget);
}

void mdns_engine::deliver(const mdns_relay_frame& frame) {
    deaf_since_ms_.reset();
    if (frame.datagram.empty()) return;
    mdns_message message;
    message.parse(frame.datagram);  // What was whole in a damaged message still counts.
    message.source_address = frame.source.address;
    call_users([&](user& each, int64_t now_ms) { each.on_mdns(message, now_ms); });
}

void mdns_engine::tick() {
    if (!deaf_since_ms_ || discovery_clock_ms() - *deaf_since_ms_ > relay_patience_ms) {
        call_users([](user& each, int64_t now_ms) { each.on_tick(now_ms); });
    }
    if (discovery_clock_ms() > next_scan_ms_) update_interfaces();
    relay_.send({}, discovery_clock_ms());
    next_tick_ms_ = discovery_clock_ms() + tick_interval_ms;
}

void mdns_engine::update_interfaces() {
    next_scan_ms_ = discovery_clock_ms() + scan_interval_ms_;
    const auto adapters = platform::list_adapters();
    const auto changes = adapters ? interfaces_.update(*adapters) : mdns_interfaces::changes{};
    const bool changed = changes.added || !changes.removed.empty();
    if (changed && master_) master_->listen_on(interfaces_.addresses());
    if (changed && ear_) ear_.listen_on(interfaces_.addresses());
    const bool answered = interfaces_.probe_gateways();
    if (!changed && !answered) return;

    // The withdrawal of an address can reach its subnet only once another address has taken its place.
    lost_addresses_.insert(lost_addresses_.end(), changes.removed.begin(), changes.removed.end());
    call_users([&](user& each, int64_t now_ms) { each.on_interfaces_changed(lost_addresses_, now_ms); });
    if (changes.added) lost_addresses_.clear();
}

void mdns_engine::connect_relay() {
    if (!deaf_since_ms_ && !ear_) deaf_since_ms_ = discovery_clock_ms();
    auto refusal = platform::port_refusal::none;
    if (!master_) master_ = relay_master::try_start(interfaces_.addresses(), refusal);
    auto socket = platform::tcp_socket::open();
    const bool connected =
        thread_.signal().connect(socket, relay_endpoint, at_ms(discovery_clock_ms() + connect_timeout_ms));
    const relay_plan plan = plan_relay(connected, refusal);
    if (plan == relay_plan::use_relay) {
        relay_ = relay_connection(std::move(socket));
        // The relay hears for this engine now, from its greeting on.
        if (ear_) deaf_since_ms_ = discovery_clock_ms();
        ear_ = {};
    }
    if (plan == relay_plan::hear_alone && !ear_) hear_alone();
    next_connect_ms_ =
        discovery_clock_ms() + (plan == relay_plan::hear_alone ? lone_connect_interval_ms : connect_interval_ms);
}

void mdns_engine::hear_alone() {
    ear_ = multicast_ear::open();
    if (!ear_) return;
    ear_.listen_on(interfaces_.addresses());
    deaf_since_ms_.reset();
    platform::debugger_print("No relay: hearing multicast DNS alone\n");
}

}  // namespace Vellumcore::ZEM
