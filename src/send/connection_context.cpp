// Chooses what one receiver gets, and answers the transport's questions about it.
#include "send/connection_context.h"

#include <tuple>

namespace Vellumcore::ZEM {
namespace {

using zem_send::type_audio;
using zem_send::type_text;
using zem_send::type_video;

// Pictures and audio count by their duration. They may begin and end as pieces, whose sizes would not cancel.
size_t counted_bytes(const msg& message) {
    return message.channel == type_text ? message.size() : 0;
}

}  // namespace

receiver_state connection_context::state() const {
    const std::lock_guard lock(mutex_);
    return state_;
}

bool connection_context::on_metadata(const xml_node& element, steady_time now) {
    const std::lock_guard lock(mutex_);
    const bool consumed = state_.on_metadata(element, now);
    if (!state_.video_enabled) video_admission_ = {};
    if (xml_name(element) == "zem_enabled_streams") empty_turned_off_queues(element);
    return consumed;
}

// What still waits for a stream that the receiver has turned off would reach it late, or after it turns it on again.
// Once the connection closes, only its goodbye can be waiting.
void connection_context::empty_turned_off_queues(const xml_node& element) {
    if (closing_) return;
    for (const auto& [channel, name, enabled] :
         {std::tuple{type_video, "video", state_.video_enabled}, std::tuple{type_audio, "audio", state_.audio_enabled},
          std::tuple{type_text, "text", state_.text_enabled}}) {
        if (!enabled && xml_attribute(element, name)) queues_[channel].clear();
    }
}

admission connection_context::queue_frame(const std::shared_ptr<msg>& audio_or_text) {
    const size_t channel = audio_or_text->channel;
    const std::lock_guard lock(mutex_);
    const bool enabled = channel == type_audio ? state_.audio_enabled : state_.text_enabled;
    if (closing_ || (!enabled && is_stream_data(*audio_or_text))) return {};

    const in_flight backlog = in_flight_[channel].load();
    if (channel == type_audio ? is_too_far_behind(backlog) : is_text_flood(backlog)) return {admission::disconnect};
    queues_[channel].push_back(copy_for_receiver(audio_or_text, state_));
    return {admission::send};
}

admission connection_context::queue_frame(const coded_picture& picture, steady_time now) {
    const std::lock_guard lock(mutex_);
    return queue_picture(picture, now);
}

admission connection_context::queue_latest_picture(const coded_picture& picture, steady_time now) {
    const std::lock_guard lock(mutex_);
    if (!state_.is_waiting()) return {};
    state_.on_latest_picture_offered();
    return queue_picture(picture, now);
}

admission connection_context::queue_picture(const coded_picture& picture, steady_time now) {
    const std::shared_ptr<msg>& message = picture[state_.quality];
    if (closing_ || !message || !state_.video_enabled || state_.is_on_hold(now)) return {};
    // Newer pictures differ from legacy ones in more than their header.
    if (state_.video_version.number == legacy_video_version && version_of_msg(*message) > legacy_video_version)
        return {};

    state_.on_picture_taken();
    const admission decision = video_admission_.admit(in_flight_[type_video].load());
    if (decision.outcome == admission::send) queues_[type_video].push_back(copy_for_receiver(message, state_));
    return decision;
}

bool connection_context::is_smoothing() const {
    const std::lock_guard lock(mutex_);
    return state_.chunk_version.number != 0;
}

// All else comes through queue_frame.
bool connection_context::queue_msg(const std::shared_ptr<msg>& message) {
    const auto* context = message->ctx_as<msg_context>();
    if (context == nullptr || !context->close_after) return false;
    const std::lock_guard lock(mutex_);
    queues_[type_text].push_back(message);
    return true;
}

std::shared_ptr<msg> connection_context::next_msg(size_t channel) {
    const std::lock_guard lock(mutex_);
    auto& queue = queues_[channel];
    if (queue.empty()) return nullptr;
    auto message = std::move(queue.front());
    queue.pop_front();
    return message;
}

void connection_context::on_closing() {
    const std::lock_guard lock(mutex_);
    closing_ = true;
}

void connection_context::clear_queues() {
    const std::lock_guard lock(mutex_);
    for (auto& queue : queues_) queue.clear();
}

void connection_context::on_send_begin(const msg& message) {
    in_flight_[message.channel].begin(message.duration, counted_bytes(message));
}

void connection_context::on_send_end(const msg& message) {
    in_flight_[message.channel].end(message.duration, counted_bytes(message));
}

}  // namespace Vellumcore::ZEM
