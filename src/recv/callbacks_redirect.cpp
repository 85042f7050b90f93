// From a connection's callbacks into the capture queues. A frame's token is its memory.
#include "recv/callbacks_redirect.h"

#include "core/c_interface.h"
#include "core/limits.h"
#include "recv/audio_payload.h"
#include "recv/control_texts.h"

namespace Vellumcore::ZEM::Receive {
namespace {

int32_t channel_bytes(const recv_audio_info& info) {
    return info.samples * int32_t{sizeof(float)};
}

}  // namespace

ZEM_recv_callbacks_redirect::ZEM_recv_callbacks_redirect(capture_queues& queues, video_delivery video,
                                                         std::function<void(bool)> on_connection)
    : queues_(queues), video_(std::move(video)), on_connection_(std::move(on_connection)) {}

void* ZEM_recv_callbacks_redirect::alloc_video(const recv_video_info* info, uint32_t* fourcc, uint32_t* stride,
                                               void** data) {
    return *data = video_.allocate_picture(*info, *fourcc, *stride);
}

void* ZEM_recv_callbacks_redirect::alloc_audio(const recv_audio_info* info, uint32_t* fourcc, uint32_t* stride,
                                               void** data) {
    if (!audio_fits(*info)) return *data = nullptr;
    *fourcc = fourcc_planar_float;
    *stride = channel_bytes(*info);
    return *data = allocate<float>(static_cast<size_t>(info->channels) * info->samples).release();
}

void* ZEM_recv_callbacks_redirect::alloc_metadata(const recv_metadata_info* info, char** data) {
    const size_t length = info->length;
    *data = length <= limits::text_bytes + 1 ? allocate<char>(length + 1).release() : nullptr;
    // A peer may leave out the NUL.
    if (*data) (*data)[length] = '\0';
    return *data;
}

void ZEM_recv_callbacks_redirect::on_video(void* token, bool failed, const recv_video_info* info) {
    const auto frame = guarded([&] { return video_.finish_picture(static_cast<uint8_t*>(token), failed, *info); });
    if (frame) queues_.push(*frame);
}

void ZEM_recv_callbacks_redirect::on_audio(void* token, bool failed, const recv_audio_info* info) {
    malloc_ptr<float> samples(static_cast<float*>(token));
    if (failed) return;
    queues_.push(ZEMlib_audio_frame_v2{.sample_rate = info->sample_rate,
                                       .channels = info->channels,
                                       .samples = info->samples,
                                       .timecode = info->timecode,
                                       .data = samples.release(),
                                       .channel_bytes = channel_bytes(*info),
                                       .metadata = copy_text(info->metadata).release(),
                                       .timestamp = info->timestamp});
}

void ZEM_recv_callbacks_redirect::on_metadata(void* token, bool failed, const recv_metadata_info* info) {
    malloc_ptr<char> text(static_cast<char*>(token));
    if (failed || is_withheld(text.get())) return;
    queues_.push(ZEMlib_metadata_frame{.length = info->length, .timecode = info->timecode, .data = text.release()});
}

void ZEM_recv_callbacks_redirect::on_connection_changed(bool connected) {
    guarded([&] { on_connection_(connected); });
}

}  // namespace Vellumcore::ZEM::Receive
