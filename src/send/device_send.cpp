// Puts a source on the network, and checks, paces and stamps what the application submits.
#include "send/device_send.h"

#include <stdexcept>
#include <utility>

#include "core/c_interface.h"
#include "core/limits.h"
#include "core/log.h"
#include "core/text.h"
#include "core/wall_clock.h"
#include "discovery/announcement.h"
#include "discovery/groups.h"
#include "platform/clock.h"
#include "platform/computer_name.h"
#include "platform/settings.h"
#include "send/control_texts.h"

namespace Vellumcore::ZEM {
namespace {

using std::chrono::steady_clock;

constexpr size_t most_waiting_jobs = 4;

std::string name_from(const device_send_settings& settings) {
    return valid_source_name(text_or_empty(settings.name));
}

std::string groups_from(const device_send_settings& settings) {
    std::string groups(text_or_empty(settings.groups));
    if (groups.empty()) groups = platform::user_setting("Groups", "Send");
    return groups.empty() ? default_group : groups;
}

std::unique_ptr<platform::name_reservation> reserve(const std::string& name) {
    auto reservation = std::make_unique<platform::name_reservation>(name);
    if (reservation->was_taken()) throw std::runtime_error("the name is in use");
    return reservation;
}

// Other processes look for the whole name under this one.
std::unique_ptr<platform::name_reservation> reserve_name(const std::string& name) {
    return reserve("QRX_ZEM_send_" + name);
}

// Finders tell sources apart by the name that they are published under, which holds only the start of a long name,
// and they take no account of the case of A to Z there. Neither does the claim, though names of claims keep their case.
std::unique_ptr<platform::name_reservation> reserve_published_name(const std::string& name) {
    return reserve("QRX_ZEM_published_" + folded_case(make_instance_name(platform::computer_name(), name).front()));
}

std::shared_ptr<msg> make_source_text(const std::optional<std::string>& text, int64_t timecode) {
    return text ? make_protocol_text(*text, timecode) : nullptr;
}

}  // namespace

device_send::device_send(const device_send_settings& settings, const user_metadata_handler& on_user_metadata,
                         frames_listener listener)
    : on_demand_(settings.on_demand != 0),
      name_reservation_(reserve_name(name_from(settings))),
      published_name_reservation_(reserve_published_name(name_from(settings))),
      clock_(wall_clock_now() + platform::local_time_offset(), steady_clock::now()),
      video_pacer_(settings.pace_video != 0),
      audio_pacer_(settings.pace_audio != 0),
      connections_([this] { return source_name(); }),
      server_(connections_, on_user_metadata, !on_demand_),
      plugins_(connections_, on_user_metadata),
      listeners_(std::move(listener)),
      video_(connections_, plugins_, listeners_) {
    const std::string groups = groups_from(settings);
    const int port = server_.local_port();
    advertisement_.emplace(name_from(settings), static_cast<uint16_t>(port), settings.advert_flag != 0, groups);
    set_failover({});
    server_.start();
    log_line(log_tag_send, L"%S listening on port %d", source_name().c_str(), port);
    log_line(log_tag_send, L"%S groups: %S", source_name().c_str(), groups.c_str());
    if (plugins_.create(settings)) log_line(log_tag_send, L"%S plugin created", source_name().c_str());
}

device_send::~device_send() {
    guarded([this] { log_line(log_tag_send, L"%S shutting down", source_name().c_str()); });
}

void device_send::send_video(video_frame_desc picture, const char* metadata, pending_completion completion) {
    if (!picture.has_rate()) return;
    picture.width &= ~1;
    if (!picture.is_field()) picture.height &= ~1;
    picture.timestamp = wall_clock_now();
    video_pacer_.pace_frame(period_of(picture));
    stamp(picture);
    if (!picture.is_codable()) return;

    // The clock follows the last timecode that went out.
    if (picture.field_mode == field_kind::interleaved) {
        clock_.rebase(picture.field(field_kind::second).timecode, steady_clock::now());
    }
    video_.send(picture, sendable_text(metadata), std::move(completion));
}

void device_send::send_audio(audio_frame_desc audio, const char* metadata) {
    if (!is_sendable_audio(audio.channels, audio.samples, audio.sample_rate)) return;
    audio.timestamp = wall_clock_now();
    audio_pacer_.pace_frame(period_of(audio));
    audio.timecode = clock_.stamp(send_clock::stream::audio, audio.timecode,
                                  media_duration(audio.samples, audio.sample_rate), steady_clock::now());
    if (audio.data == nullptr) return;

    const std::string_view text = sendable_text(metadata);
    plugins_.send_audio(audio, text);
    if (server_.has_connections()) connections_.send_msg(make_audio_msg(audio, text));
}

void device_send::send_metadata(const char* text, int64_t timecode) {
    const std::string_view element = sendable_text(text);
    if (element.empty()) return;
    if (element.starts_with("<zem_capabilities")) return connections_.set_capabilities(element);
    const auto message = make_text(element, text_timecode(timecode));
    plugins_.send_metadata(element, timecode);
    connections_.send_msg(message);
}

void device_send::set_connection_metadata(const char* text, int64_t timecode) {
    const std::string_view element = sendable_text(text);
    if (element.empty()) return;
    if (element.starts_with("<zem_capabilities ")) return connections_.set_capabilities(element);
    connections_.add_connection_metadata(make_protocol_text(element, text_timecode(timecode)), /*replace_all=*/false);
}

bool device_send::set_failover(const ZEMlib_source& source) {
    auto message = make_source_text(failover_text(source), 0);
    if (!message) return false;
    connections_.set_failover(std::move(message));
    return true;
}

bool device_send::set_route(const ZEMlib_source* target) {
    auto message = make_source_text(target != nullptr ? routing_text(*target) : std::string(no_routing_text),
                                    text_timecode(synthesized_timecode));
    if (!message) return false;
    connections_.add_connection_metadata(std::move(message), /*replace_all=*/true);
    return true;
}

void device_send::get_names(std::string& instance_name, std::string& source_name) const {
    advertisement_->get_names(instance_name, source_name);
}

bool device_send::set_source_name(const char* name) {
    return !text_or_empty(name).empty() && advertisement_->set_name(name);
}

bool device_send::send_video_frame(const video_frame_desc& picture, const raw_frame_options& options,
                                   ZEM_send_async_completion* completion) {
    pending_completion pending(completion);
    video_frame_desc stamped = picture;
    stamped.width &= ~1;
    if (!stamped.has_rate() || !stamped.is_codable()) return false;
    stamped.timestamp = wall_clock_now();
    stamp(stamped);

    video_pipeline::stream_choice wanted{};
    for (const stream_index stream : {preview_stream, full_stream}) {
        wanted[stream] = options.force[stream] || connections_.wants_video(stream);
        if (on_demand_ && !wanted[stream]) video_.release_encoder(stream);
    }
    if ((!wanted[preview_stream] && !wanted[full_stream]) || are_coders_behind()) return false;
    video_.queue(stamped, wanted, options.keep_frames ? options.listener_key : 0, std::move(pending));
    return true;
}

bool device_send::get_listener_frames(uintptr_t entry, listener_frame* full, listener_frame* preview) const {
    return listeners_.get(entry, full, preview);
}

void device_send::send_text_to(const char* text, int64_t timecode, const platform::ipv4_endpoint& peer) {
    connections_.send_msg_to(make_text(sendable_text(text), text_timecode(timecode)), peer);
}

std::array<stream_settings, stream_count> device_send::get_codec_settings(const video_frame_desc& frame) const {
    if (!frame.has_rate() || !limits::picture_fits(frame.width, frame.frame_height())) return {};
    const picture_extent size = preview_size(frame);
    video_frame_desc preview = frame;
    preview.width = size.width;
    preview.height = size.height;
    preview.field_mode = field_kind::progressive;
    return {settings_for(preview), settings_for(frame)};
}

void device_send::stamp(video_frame_desc& picture) {
    picture.timecode = clock_.stamp(send_clock::stream::video, picture.timecode,
                                    media_duration(picture.rate_d, picture.rate_n), steady_clock::now());
}

int64_t device_send::text_timecode(int64_t timecode) const {
    return timecode == synthesized_timecode ? clock_.now(steady_clock::now()) : timecode;
}

bool device_send::are_coders_behind() const {
    const size_t full = video_.waiting_jobs(full_stream);
    const size_t preview = video_.waiting_jobs(preview_stream);
    if (full <= most_waiting_jobs && preview <= most_waiting_jobs) return false;
    log_line(log_tag_send, L"%S dropping frame [high:%Iu low:%Iu]", source_name().c_str(), full, preview);
    return true;
}

}  // namespace Vellumcore::ZEM
