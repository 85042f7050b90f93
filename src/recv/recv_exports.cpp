// The receive family of the C interface.
#include "core/c_interface.h"
#include "core/cpu.h"
#include "core/immortal.h"
#include "recv/recv_handle_list.h"
#include "zem/zem.h"

using namespace Vellumcore::ZEM;
using namespace Vellumcore::ZEM::Receive;

namespace {

recv_handle_list& live_receivers() {
    return immortal<recv_handle_list>();
}

// Keeps the receiver alive for the call. A handle that is not listed gives the zero of the call's result.
template <class Call>
auto with_receiver(ZEMlib_recv_handle handle, Call call) {
    return guarded([&] {
        const auto receiver = live_receivers().find(handle);
        return receiver ? call(*receiver) : std::invoke_result_t<Call, zem_recv_local&>();
    });
}

capture_queues::counters counters_of(ZEMlib_recv_handle handle) {
    return with_receiver(handle, [](zem_recv_local& receiver) { return receiver.queues().count(); });
}

// The older records have no place for the metadata, so it is freed here.
ZEMlib_video_frame to_older(const ZEMlib_video_frame_v2& frame) {
    free_text(frame.metadata);
    return {frame.width,        frame.height,       frame.fourcc,   frame.frame_rate_num, frame.frame_rate_den,
            frame.aspect_ratio, frame.frame_format, frame.timecode, frame.data,           frame.row_bytes};
}

ZEMlib_audio_frame to_older(const ZEMlib_audio_frame_v2& frame) {
    free_text(frame.metadata);
    return {frame.sample_rate, frame.channels, frame.samples, frame.timecode, frame.data, frame.channel_bytes};
}

}  // namespace

ZEMlib_recv_handle ZEMlib_recv_create_v2(const ZEMlib_recv_settings* settings) {
    if (!settings || !cpu_has_ssse3()) return nullptr;
    return guarded([&] {
        const auto receiver = std::make_shared<zem_recv_local>(*settings);
        receiver->start();
        return live_receivers().add(receiver);
    });
}

ZEMlib_recv_handle ZEMlib_recv_create(const ZEMlib_recv_settings_v1* settings) {
    if (!settings) return nullptr;
    const ZEMlib_recv_settings newer{settings->source, settings->colour_format, ZEMlib_bandwidth_full, true};
    return ZEMlib_recv_create_v2(&newer);
}

void ZEMlib_recv_destroy(ZEMlib_recv_handle handle) {
    guarded([&] {
        if (const auto receiver = live_receivers().remove(handle)) receiver->queues().close();
    });
}

ZEMlib_frame_type ZEMlib_recv_capture_v2(ZEMlib_recv_handle handle, ZEMlib_video_frame_v2* video,
                                         ZEMlib_audio_frame_v2* audio, ZEMlib_metadata_frame* metadata,
                                         uint32_t timeout_ms) {
    return with_receiver(handle, [&](zem_recv_local& receiver) {
        return receiver.queues().capture(video, audio, metadata, timeout_ms);
    });
}

ZEMlib_frame_type ZEMlib_recv_capture(ZEMlib_recv_handle handle, ZEMlib_video_frame* video, ZEMlib_audio_frame* audio,
                                      ZEMlib_metadata_frame* metadata, uint32_t timeout_ms) {
    ZEMlib_video_frame_v2 newer_video{};
    ZEMlib_audio_frame_v2 newer_audio{};
    const ZEMlib_frame_type type = ZEMlib_recv_capture_v2(handle, video ? &newer_video : nullptr,
                                                          audio ? &newer_audio : nullptr, metadata, timeout_ms);
    if (video && type == ZEMlib_frame_type_video) *video = to_older(newer_video);
    if (audio && type == ZEMlib_frame_type_audio) *audio = to_older(newer_audio);
    return type;
}

void ZEMlib_recv_free_video(ZEMlib_recv_handle, const ZEMlib_video_frame* frame) {
    if (frame) std::free(frame->data);
}

void ZEMlib_recv_free_video_v2(ZEMlib_recv_handle, const ZEMlib_video_frame_v2* frame) {
    if (frame) free_frame(*frame);
}

void ZEMlib_recv_free_audio(ZEMlib_recv_handle, const ZEMlib_audio_frame* frame) {
    if (frame) std::free(frame->data);
}

void ZEMlib_recv_free_audio_v2(ZEMlib_recv_handle, const ZEMlib_audio_frame_v2* frame) {
    if (frame) free_frame(*frame);
}

void ZEMlib_recv_free_metadata(ZEMlib_recv_handle, const ZEMlib_metadata_frame* frame) {
    if (frame) free_frame(*frame);
}

bool ZEMlib_recv_send_metadata(ZEMlib_recv_handle handle, const ZEMlib_metadata_frame* frame) {
    if (!frame || !frame->data) return false;
    return with_receiver(
        handle, [&](zem_recv_local& receiver) { return receiver.send_metadata(frame->data, frame->timecode); });
}

void ZEMlib_recv_add_connection_metadata(ZEMlib_recv_handle handle, const ZEMlib_metadata_frame* frame) {
    if (!frame || !frame->data) return;
    with_receiver(handle,
                  [&](zem_recv_local& receiver) { receiver.add_connection_metadata(frame->data, frame->timecode); });
}

void ZEMlib_recv_clear_connection_metadata(ZEMlib_recv_handle handle) {
    with_receiver(handle, [](zem_recv_local& receiver) { receiver.clear_connection_metadata(); });
}

bool ZEMlib_recv_set_tally(ZEMlib_recv_handle handle, const ZEMlib_tally* tally) {
    if (!tally) return false;
    return with_receiver(handle, [&](zem_recv_local& receiver) {
        receiver.set_tally(is_set(tally->on_program), is_set(tally->on_preview));
        return true;
    });
}

void ZEMlib_recv_get_performance(ZEMlib_recv_handle handle, ZEMlib_recv_performance* total,
                                 ZEMlib_recv_performance* dropped) {
    const capture_queues::counters counters = counters_of(handle);
    if (total) *total = counters.total;
    if (dropped) *dropped = counters.dropped;
}

void ZEMlib_recv_get_queue(ZEMlib_recv_handle handle, ZEMlib_recv_queue* waiting) {
    if (waiting) *waiting = counters_of(handle).waiting;
}

int32_t ZEMlib_recv_get_no_connections(ZEMlib_recv_handle handle) {
    return with_receiver(handle, [](zem_recv_local& receiver) { return receiver.connected() ? 1 : 0; });
}
