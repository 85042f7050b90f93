// From parsed messages to a receiver's callbacks.
#include "recv/frame_dispatcher.h"

#include <algorithm>
#include <utility>

#include "core/log.h"
#include "platform/thread.h"
#include "recv/audio_payload.h"
#include "recv/field_mode.h"

namespace Vellumcore::ZEM::Receive {
namespace {

constexpr uint32_t full_quality_stream = 1;

// The text in a message need not end in a NUL, so the callbacks get a copy.
class metadata_text {
public:
    explicit metadata_text(const std::optional<std::string_view>& text) : text_(text.value_or("")) {}

    const char* or_null() const { return text_.empty() ? nullptr : text_.c_str(); }

private:
    std::string text_;
};

void on_audio_frame(const audio_message& message, ZEM_recv_callbacks& callbacks) {
    const metadata_text metadata(message.metadata);
    const recv_audio_info info{.payload_size = static_cast<uint32_t>(message.payload.size()),
                               .fourcc = message.header.fourcc,
                               .samples = message.header.samples,
                               .channels = message.header.channels,
                               .sample_rate = message.header.sample_rate,
                               .timecode = message.header.timecode,
                               .timestamp = message.timestamp,
                               .metadata = metadata.or_null()};
    if (!is_whole_audio_payload(info, message.payload)) return;

    audio_destination destination;
    void* token = callbacks.alloc_audio(&info, &destination.fourcc, &destination.stride, &destination.data);
    if (!token || !destination.data) return;
    callbacks.on_audio(token, !convert_audio_to_planar_float(info, message.payload, destination), &info);
}

void on_text_frame(const text_message& message, ZEM_recv_callbacks& callbacks) {
    const recv_metadata_info info{static_cast<int32_t>(message.payload.size()), message.timecode};
    char* text = nullptr;
    void* token = callbacks.alloc_metadata(&info, &text);
    if (!token || !text) return;
    std::ranges::copy(message.payload, text);
    callbacks.on_metadata(token, false, &info);
}

}  // namespace

void frame_dispatcher::dispatch_frame(const parsed_message& message, ZEM_recv_callbacks* callbacks) {
    if (const auto* video = std::get_if<video_message>(&message)) return on_video_frame(*video, callbacks);
    if (!callbacks) return;
    if (const auto* audio = std::get_if<audio_message>(&message)) return on_audio_frame(*audio, *callbacks);
    on_text_frame(std::get<text_message>(message), *callbacks);
}

void frame_dispatcher::on_video_frame(const video_message& message, ZEM_recv_callbacks* callbacks) {
    follow_stream_priority(message.header.stream);
    if (callbacks && deliver_video(message, *callbacks)) return;
    // The pictures after a skipped one depend on it.
    if (is_difference_stream(message.header.fourcc)) {
        log_line(log_tag_receive, L"Video frame from %hs not decoded", source_name_.c_str());
    }
}

bool frame_dispatcher::deliver_video(const video_message& message, ZEM_recv_callbacks& callbacks) {
    const zem_send::video_header& header = message.header;
    const metadata_text metadata(message.metadata);
    const recv_video_info info{.payload_size = static_cast<uint32_t>(message.payload.size()),
                               .fourcc = header.fourcc,
                               .width = header.width,
                               .height = header.height,
                               .has_alpha = stream_has_alpha(header.fourcc),
                               .rate_n = header.rate_n,
                               .rate_d = header.rate_d,
                               .aspect = header.aspect,
                               .frame_format = field_mode_of(header.field_mode),
                               .timecode = header.timecode,
                               .timestamp = message.timestamp,
                               .priority = header.stream,
                               .quality_timestamp = header.quality_timestamp,
                               .metadata = metadata.or_null()};
    if (!is_plausible_picture(info)) return false;

    video_destination destination;
    void* token = callbacks.alloc_video(&info, &destination.fourcc, &destination.stride, &destination.data);
    if (!token || !destination.data) return false;
    const bool decoded = decoder_.decode_video_payload(message.version, info, message.payload, destination);
    callbacks.on_video(token, !decoded, &info);
    return decoded;
}

void frame_dispatcher::follow_stream_priority(uint32_t stream) {
    if (std::exchange(stream_, stream) == stream) return;
    using platform::thread_priority;
    platform::set_thread_priority(stream == full_quality_stream ? thread_priority::above_normal
                                                                : thread_priority::normal);
}

}  // namespace Vellumcore::ZEM::Receive
