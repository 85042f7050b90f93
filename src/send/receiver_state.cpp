// Reads the four elements through which a receiver steers its connection.
#include "send/receiver_state.h"

#include <cstdlib>
#include <string>

#include "core/text.h"

namespace Vellumcore::ZEM {
namespace {

// An attribute that is absent changes nothing.
void read_flag(const xml_node& element, const char* name, bool& flag) {
    // When the attribute is present, anything but "true" in any case or "1" clears the flag.
    if (const auto value = xml_attribute(element, name)) flag = equals_ignoring_case(*value, "true") || *value == "1";
}

// Copies the view because strtoll needs a terminated string. "12ab" gives 12, and a text without a
// leading number gives 0.
int64_t leading_number(std::string_view text) {
    return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

// A missing attribute leaves the version unknown if it was, so that assume_legacy_versions can
// still fill it in.
void read_version(const xml_node& element, const char* name, receiver_state::protocol_version& version) {
    if (const auto value = xml_attribute(element, name))
        version = {static_cast<uint16_t>(leading_number(*value)), true};
}

}  // namespace

bool receiver_state::on_metadata(const xml_node& element, steady_time now) {
    const std::string_view name = xml_name(element);
    if (name == "zem_version") {
        apply_versions(element);
        return true;
    }
    // Runs for every element other than the version one, even an application's, so a receiver that
    // skipped its versions is treated as old from then on.
    assume_legacy_versions();
    if (name == "zem_video") {
        apply_quality(element, now);
    } else if (name == "zem_enabled_streams") {
        apply_streams(element, now);
    } else if (name == "zem_tally") {
        read_flag(element, "on_program", tally.on_program);
        read_flag(element, "on_preview", tally.on_preview);
    } else {
        return false;
    }
    return true;
}

void receiver_state::apply_versions(const xml_node& element) {
    read_version(element, "video", video_version);
    read_version(element, "audio", audio_version);
    read_version(element, "chunk", chunk_version);
}

// Newer receivers announce their versions before they say anything else.
void receiver_state::assume_legacy_versions() {
    // Fills in only what is still unknown, so repeated calls change nothing. Versions announced
    // later still replace these.
    if (!video_version.known) video_version = {legacy_video_version, true};
    if (!audio_version.known) audio_version = {1, true};
    if (!chunk_version.known) chunk_version = {0, true};
}

// An absent or unfamiliar quality keeps the current one, while a new timestamp is taken either
// way.
void receiver_state::apply_quality(const xml_node& element, steady_time now) {
    const stream_index before = quality;
    const std::string_view wanted = xml_attribute(element, "quality").value_or("");
    if (equals_ignoring_case(wanted, "low")) quality = preview_stream;
    if (equals_ignoring_case(wanted, "high")) quality = full_stream;
    if (const auto value = xml_attribute(element, "quality_timestamp")) quality_timestamp = leading_number(*value);
    // Asking again for the quality already in use must not pause the video.
    if (quality != before) restart_video(now);
}

void receiver_state::apply_streams(const xml_node& element, steady_time now) {
    const bool had_video = video_enabled;
    read_flag(element, "video", video_enabled);
    read_flag(element, "audio", audio_enabled);
    read_flag(element, "text", text_enabled);
    // Only a real change of the video flag restarts it. Audio and text have no picture to wait
    // for.
    if (video_enabled != had_video) restart_video(now);
}

// Begins the wait for a picture, or ends it when video is off. The time is noted for is_on_hold.
void receiver_state::restart_video(steady_time now) {
    waiting_ = video_enabled;
    // Port 50000 leaves a remainder of 2, so a hold of two seconds. With a remainder of 0 the flag
    // stays false, because is_on_hold would otherwise still hold at the very instant of the
    // change.
    quality_wait_ = quality_hold_.count() != 0;
    quality_change_ = now;
}

}  // namespace Vellumcore::ZEM
