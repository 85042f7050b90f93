// Greets receivers, hands frames to their connections, and merges their tally and their versions.
#include "send/connection_list.h"

#include <algorithm>
#include <utility>

#include "core/c_interface.h"
#include "core/log.h"
#include "send/control_texts.h"

namespace Vellumcore::ZEM {
namespace {

using std::chrono::steady_clock;

// By channel.
constexpr std::array<const wchar_t*, zem_send::channel_count> forced_disconnect_formats{
    L"%S video forced disconnect for %S", L"%S audio forced disconnect for %S", L"%S text forced disconnect for %S"};

}  // namespace

connection_list::connection_list(std::function<std::string()> source_name)
    : source_name_(std::move(source_name)), version_msg_(make_protocol_text(version_text())) {}

void connection_list::add(const std::shared_ptr<connection>& peer) {
    const std::lock_guard lock(mutex_);
    receivers_.push_back({peer, peer->ctx_as<connection_context>(), steady_clock::now()});
    update_video_protocol();
    connection_event_ = true;
    connected_.notify_all();
    log_line(log_tag_send, L"%S connection for %S [conn:%Iu]", source_name_().c_str(), peer->peer_name().c_str(),
             receivers_.size());
    greet(receivers_.back());
}

void connection_list::remove(const connection& peer) {
    const std::lock_guard lock(mutex_);
    const auto found =
        std::find_if(receivers_.begin(), receivers_.end(), [&](const receiver& r) { return r.peer.get() == &peer; });
    if (found == receivers_.end()) return;
    const std::chrono::duration<float> lifetime = steady_clock::now() - found->created;
    receivers_.erase(found);
    if (receivers_.empty() && !plugin_streams_.any()) connection_event_ = false;
    update_video_protocol();
    update_tally();
    log_line(log_tag_send, L"%S disconnect for %S [conn:%Iu lifetime:%f]", source_name_().c_str(),
             peer.peer_name().c_str(), receivers_.size(), static_cast<double>(lifetime.count()));
}

bool connection_list::apply_element(const connection& peer, const xml_node& element) {
    const std::lock_guard lock(mutex_);
    const bool consumed = peer.ctx_as<connection_context>()->on_metadata(element, steady_clock::now());
    update_video_protocol();
    update_tally();
    return consumed;
}

void connection_list::set_plugin_tally(const tally_state& tally) {
    const std::lock_guard lock(mutex_);
    plugin_tally_ = tally;
    update_tally();
}

void connection_list::set_plugin_streams(const wanted_streams& streams) {
    const std::lock_guard lock(mutex_);
    plugin_streams_ = streams;
    if (!streams.any()) return;
    connection_event_ = true;
    connected_.notify_all();
}

void connection_list::send_msg(const std::shared_ptr<msg>& audio_or_text) {
    const std::lock_guard lock(mutex_);
    send_to_all(audio_or_text);
}

void connection_list::send_msg_to(const std::shared_ptr<msg>& text, const platform::ipv4_endpoint& peer_address) {
    const std::lock_guard lock(mutex_);
    const auto found = std::find_if(receivers_.begin(), receivers_.end(),
                                    [&](const receiver& r) { return r.peer->peer_address() == peer_address; });
    if (found != receivers_.end()) send_to(*found, text);
}

void connection_list::deliver(const coded_picture& picture) {
    const std::lock_guard lock(mutex_);
    for (size_t stream = 0; stream < stream_count; ++stream) {
        if (picture[stream]) latest_[stream] = picture[stream];
    }
    const steady_time now = steady_clock::now();
    for (const receiver& to : receivers_) carry_out(to, zem_send::type_video, to.context->queue_frame(picture, now));
}

bool connection_list::serve_waiting() {
    const std::lock_guard lock(mutex_);
    const steady_time now = steady_clock::now();
    bool still_waiting = false;
    for (const receiver& to : receivers_) {
        carry_out(to, zem_send::type_video, to.context->queue_latest_picture(latest_, now));
        still_waiting = still_waiting || to.context->state().is_waiting();
    }
    return still_waiting;
}

std::shared_ptr<msg> connection_list::latest_picture(stream_index stream) const {
    const std::lock_guard lock(mutex_);
    return latest_[stream];
}

void connection_list::set_capabilities(std::string_view pattern) {
    const std::lock_guard lock(mutex_);
    capabilities_ = pattern;
    for (const receiver& to : receivers_) send_capabilities(to);
}

void connection_list::set_failover(std::shared_ptr<msg> text) {
    const std::lock_guard lock(mutex_);
    failover_msg_ = std::move(text);
    send_to_all(failover_msg_);
}

void connection_list::add_connection_metadata(std::shared_ptr<msg> text, bool replace_all) {
    const std::lock_guard lock(mutex_);
    if (replace_all) connection_metadata_.clear();
    connection_metadata_.push_back(std::move(text));
    send_to_all(connection_metadata_.back());
}

void connection_list::clear_connection_metadata() {
    const std::lock_guard lock(mutex_);
    connection_metadata_.clear();
}

int connection_list::connection_count(uint32_t timeout_ms) {
    const auto count = [this] { return static_cast<int>(receivers_.size()) + (plugin_streams_.any() ? 1 : 0); };
    std::unique_lock lock(mutex_);
    connected_.wait_until(lock, deadline_after(timeout_ms), [this] { return connection_event_; });
    return count();
}

bool connection_list::wants_video(stream_index stream) const {
    const std::lock_guard lock(mutex_);
    return plugin_streams_.video[stream] || std::any_of(receivers_.begin(), receivers_.end(), [&](const receiver& r) {
               const receiver_state state = r.context->state();
               return state.video_enabled && state.quality == stream;
           });
}

protocol_override connection_list::get_override() const {
    const std::lock_guard lock(mutex_);
    return override_;
}

void connection_list::set_override(protocol_override value) {
    const std::lock_guard lock(mutex_);
    override_ = value;
    update_video_protocol();
}

void connection_list::greet(const receiver& to) {
    send_to(to, version_msg_);
    send_capabilities(to);
    send_to(to, failover_msg_);
    send_to(to, tally_echo_msg_);
    for (const auto& text : connection_metadata_) send_to(to, text);
}

void connection_list::send_capabilities(const receiver& to) {
    send_to(to, make_text(capabilities_text(capabilities_, to.peer->local_address().address), 0));
}

void connection_list::send_to_all(const std::shared_ptr<msg>& audio_or_text) {
    for (const receiver& to : receivers_) send_to(to, audio_or_text);
}

void connection_list::send_to(const receiver& to, const std::shared_ptr<msg>& audio_or_text) {
    if (audio_or_text) carry_out(to, audio_or_text->channel, to.context->queue_frame(audio_or_text));
}

void connection_list::carry_out(const receiver& to, size_t channel, const admission& decision) {
    const char* peer_name = to.peer->peer_name().c_str();
    switch (decision.outcome) {
        case admission::unwanted: break;
        case admission::send:
            to.peer->start_channel(channel);
            if (decision.earlier_drops == 0) break;
            log_line(log_tag_send, L"%S smoothed %Iu for %S", source_name_().c_str(), decision.earlier_drops,
                     peer_name);
            break;
        case admission::drop:
            if (decision.earlier_drops != 0) break;
            log_line(log_tag_send, L"%S smoothing started for %S", source_name_().c_str(), peer_name);
            break;
        case admission::disconnect:
            to.peer->close(/*graceful=*/true, /*wait=*/false, /*force=*/false);
            log_line(log_tag_send, forced_disconnect_formats[channel], source_name_().c_str(), peer_name);
            break;
    }
}

void connection_list::update_tally() {
    tally_state merged = plugin_tally_;
    for (const receiver& r : receivers_) merged = merged.merged_with(r.context->state().tally);
    if (!tally_.set(merged)) return;
    tally_echo_msg_ = make_protocol_text(tally_echo_text(merged));
    send_to_all(tally_echo_msg_);
}

void connection_list::update_video_protocol() {
    uint16_t lowest = zem_send::video_version;
    for (const receiver& r : receivers_) lowest = std::min(lowest, r.context->state().video_version.number);
    const bool legacy = override_ == protocol_override::legacy ||
                        (override_ != protocol_override::newest && lowest == legacy_video_version);
    if (legacy_.exchange(legacy) != legacy) latest_ = {};
}

}  // namespace Vellumcore::ZEM
