// Announcing a source, answering for it and withdrawing it.
#include "discovery/advertisement.h"

#include <algorithm>

#include "core/c_interface.h"
#include "discovery/discovery_server.h"
#include "discovery/looping_thread.h"
#include "platform/computer_name.h"

namespace Vellumcore::ZEM {
namespace {

// Packets and interface changes may run a decision pass only when this long has gone by since the
// last one. Ticks run theirs regardless.
constexpr int64_t decision_interval_ms = 1000;

}  // namespace

// The server is taken first because the records at the end need its port for their TXT strings,
// besides the computer's name.
mdns::mdns(const std::string& source_name, uint16_t port, bool company_flag, const std::string& groups)
    : discovery_(discovery::instance()),
      computer_name_(platform::computer_name()),
      last_tick_ms_(discovery_clock_ms()),
      source_name_(source_name),
      records_{make_instance_name(computer_name_, source_name), make_host_name(computer_name_, port), port,
               make_txt_strings(company_flag, groups, discovery_->server_port())} {
    // Comes last, since the callbacks use the schedule, the queries and the records, which must
    // all be built by then.
    AddInterface();
}

mdns::~mdns() {
    // The withdrawal below is sent without the mutex, so callbacks have to be over first. One that
    // came later could announce the source again.
    RemoveInterface();
    // A source that was never announced needs no withdrawal. An exception must not leave a
    // destructor, hence the guard.
    if (announced_) guarded([&] { send_records(dns::withdrawal_ttl); });
}

std::string mdns::get_name() const {
    const std::lock_guard lock(names_mutex_);
    return records_.instance.front();
}

// Both names are copied under one lock, so they belong together even while another thread renames
// the source.
void mdns::get_names(std::string& instance_name, std::string& source_name) const {
    const std::lock_guard lock(names_mutex_);
    instance_name = records_.instance.front();
    source_name = source_name_;
}

bool mdns::set_name(const std::string& source_name) {
    const std::lock_guard lock(mutex_);
    if (source_name == source_name_) return false;
    if (announced_) {
        // The records still hold the old name here. Changing them first would withdraw a name that
        // nobody has heard.
        send_records(dns::withdrawal_ttl);
        schedule_.restart(discovery_clock_ms(), send_schedule::retry_delay_ms);
        // Until the new name has been announced, another rename or the destructor has nothing to
        // withdraw.
        announced_ = false;
    }
    const std::lock_guard names_lock(names_mutex_);
    records_.instance = make_instance_name(computer_name_, source_name);
    source_name_ = source_name;
    return true;
}

void mdns::on_mdns(const mdns_message& message, int64_t now_ms) {
    const std::lock_guard lock(mutex_);
    // Noted before the decision, so that a query can be answered in the same pass.
    note_query(message, now_ms);
    if (now_ms - last_tick_ms_ >= decision_interval_ms) announce_if_due(now_ms);
}

void mdns::on_tick(int64_t now_ms) {
    const std::lock_guard lock(mutex_);
    announce_if_due(now_ms);
}

void mdns::on_interfaces_changed(const std::vector<platform::ipv4_address>& lost_addresses, int64_t now_ms) {
    const std::lock_guard lock(mutex_);
    // Finders file a source under its address, and would go on offering one that is dead. The lost addresses go
    // first: the withdrawal below is news even where the source was never heard, and a finder would list again what
    // it still held under them.
    for (const platform::ipv4_address address : lost_addresses) {
        mdns_packet withdrawal = records_.to_packet(dns::withdrawal_ttl);
        withdrawal.write_a(records_.host_name, address, dns::withdrawal_ttl);
        send_answer(withdrawal, nullptr);
    }
    send_records(dns::withdrawal_ttl);
    schedule_.restart(now_ms, send_schedule::retry_delay_ms);
    if (now_ms - last_tick_ms_ >= decision_interval_ms) announce_if_due(now_ms);
}

void mdns::note_query(const mdns_message& message, int64_t now_ms) {
    const mdns_name service_type = zem_service_type();
    const auto question = std::ranges::find(message.questions, service_type, &mdns_question::name);
    if (question == message.questions.end()) return;
    // A question with this bit is answered at once and to its sender alone. Others are remembered,
    // along with whether the asker already lists this source, and wait for a pass.
    if (question->record_class & dns::unicast_response) {
        send_records(dns::record_ttl, message.source_address);
    } else {
        const bool known = message.has_ptr_answer(service_type, records_.instance);
        queries_.remember_query(message.source_address, message.sender_id, known, now_ms);
    }
}

void mdns::announce_if_due(int64_t now_ms) {
    last_tick_ms_ = now_ms;
    if (!queries_.take_demand(now_ms) && !schedule_.is_due(now_ms)) return;
    queries_.clear();
    // One announcement serves all the waiting queries, so they are dropped and the regular
    // schedule begins again. This precedes the send, because a failed send alters the schedule and
    // a later restart would undo that.
    schedule_.restart(now_ms);
    announced_ = true;
    send_records(dns::record_ttl);
}

void mdns::send_records(uint32_t ttl, platform::ipv4_address target) {
    if (!send_answer(records_.to_packet(ttl), &records_.host_name, target)) schedule_.on_send_failed();
}

}  // namespace Vellumcore::ZEM
