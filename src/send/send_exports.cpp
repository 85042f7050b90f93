// The send family of the C interface, with the two utility calls that send interleaved audio.
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "core/c_interface.h"
#include "send/zem_send_local.h"
#include "zem/zem.h"

using namespace Vellumcore::ZEM;

// Turns the C calls into calls on a zem_send_local or on the device behind it. Video goes through
// zem_send_local, which keeps track of the asynchronous frame in flight, while audio, outgoing
// metadata, tally and failover go straight to device(). Older video records and interleaved audio
// are first rewritten into the newer or planar form and then share the path of the rest. A handle
// lives from create to destroy, and a null one makes a call do nothing or report nothing. Captured
// text is allocated here, so it has to come back through ZEMlib_send_free_metadata.
struct ZEMlib_sender : zem_send_local {
    using zem_send_local::zem_send_local;
};

namespace {

void send_video(ZEMlib_send_handle sender, const ZEMlib_video_frame_v2* frame, bool asynchronous) {
    if (sender) guarded([&] { sender->send_video(frame, asynchronous); });
}

void send_older_video(ZEMlib_send_handle sender, const ZEMlib_video_frame* frame, bool asynchronous) {
    // Null is passed on and not ignored, because zem_send_local::send_video waits for the earlier
    // asynchronous picture before it looks at the frame.
    if (!frame) return send_video(sender, nullptr, asynchronous);
    // The newer record begins with the older one.
    ZEMlib_video_frame_v2 widened{};
    // Copies only the older record's size, so what the newer one adds keeps its zeros.
    std::memcpy(&widened, frame, sizeof *frame);
    send_video(sender, &widened, asynchronous);
}

// As the C library counts the characters in the host's locale: in the default locale, the bytes. A text that is not
// valid in that locale counts its bytes too.
int32_t character_count(const std::string& text) {
    std::mbstate_t state{};
    const char* characters = text.c_str();
    const size_t count = std::mbsrtowcs(nullptr, &characters, 0, &state);
    return static_cast<int32_t>(count == static_cast<size_t>(-1) ? text.size() : count);
}

// Both planar records name these fields alike, so one template serves them. Metadata is a separate
// parameter because callers with a ZEMlib_audio_frame pass null for it.
template <class Frame>
void send_audio(ZEMlib_send_handle sender, const Frame& frame, const char* metadata) {
    const audio_frame_desc audio{.channels = frame.channels,
                                 .sample_rate = frame.sample_rate,
                                 .timecode = frame.timecode,
                                 .data = frame.data,
                                 .channel_bytes = frame.channel_bytes,
                                 .samples = frame.samples};
    guarded([&] { sender->device().send_audio(audio, metadata); });
}

template <class Interleaved>
void send_interleaved(ZEMlib_send_handle sender, const Interleaved* audio,
                      void (*to_planar)(const Interleaved*, ZEMlib_audio_frame*)) {
    if (!sender || !audio || !audio->data) return;
    // Has to precede the size arithmetic, where a negative count would turn into a huge size_t.
    if (!is_sendable_audio(audio->channels, audio->samples, audio->sample_rate)) return;
    guarded([&] {
        // The planes lie one behind the other: 1600 samples in 2 channels make planes of 6400
        // bytes and a buffer of 12800.
        const size_t channel_bytes = sizeof(float) * audio->samples;
        const auto planes = buffer::make(channel_bytes * audio->channels);
        ZEMlib_audio_frame frame{};
        frame.data = reinterpret_cast<float*>(planes->data);
        frame.channel_bytes = static_cast<int32_t>(channel_bytes);
        // Only the destination is set up so far. The converter has to fill in the channels, rate,
        // samples and timecode, which send_audio reads from the frame.
        to_planar(audio, &frame);
        send_audio(sender, frame, nullptr);
    });
}

}  // namespace

ZEMlib_send_handle ZEMlib_send_create(const ZEMlib_send_settings* settings) {
    return settings ? guarded([&] { return new ZEMlib_sender(*settings); }) : nullptr;
}

void ZEMlib_send_destroy(ZEMlib_send_handle sender) {
    guarded([&] { delete sender; });
}

void ZEMlib_send_send_video_v2(ZEMlib_send_handle sender, const ZEMlib_video_frame_v2* frame) {
    send_video(sender, frame, /*asynchronous=*/false);
}

void ZEMlib_send_send_video_async_v2(ZEMlib_send_handle sender, const ZEMlib_video_frame_v2* frame) {
    send_video(sender, frame, /*asynchronous=*/true);
}

void ZEMlib_send_send_video(ZEMlib_send_handle sender, const ZEMlib_video_frame* frame) {
    send_older_video(sender, frame, /*asynchronous=*/false);
}

void ZEMlib_send_send_video_async(ZEMlib_send_handle sender, const ZEMlib_video_frame* frame) {
    send_older_video(sender, frame, /*asynchronous=*/true);
}

void ZEMlib_send_send_audio_v2(ZEMlib_send_handle sender, const ZEMlib_audio_frame_v2* frame) {
    if (sender && frame) send_audio(sender, *frame, frame->metadata);
}

void ZEMlib_send_send_audio(ZEMlib_send_handle sender, const ZEMlib_audio_frame* frame) {
    if (sender && frame) send_audio(sender, *frame, nullptr);
}

void ZEMlib_util_send_send_audio_interleaved_16s(ZEMlib_send_handle sender, const ZEMlib_audio_interleaved_16s* audio) {
    send_interleaved(sender, audio, ZEMlib_util_audio_from_interleaved_16s);
}

void ZEMlib_util_send_send_audio_interleaved_32f(ZEMlib_send_handle sender, const ZEMlib_audio_interleaved_32f* audio) {
    send_interleaved(sender, audio, ZEMlib_util_audio_from_interleaved_32f);
}

void ZEMlib_send_send_metadata(ZEMlib_send_handle sender, const ZEMlib_metadata_frame* frame) {
    if (sender && frame) guarded([&] { sender->device().send_metadata(frame->data, frame->timecode); });
}

void ZEMlib_send_add_connection_metadata(ZEMlib_send_handle sender, const ZEMlib_metadata_frame* frame) {
    if (sender && frame) guarded([&] { sender->device().set_connection_metadata(frame->data, frame->timecode); });
}

void ZEMlib_send_clear_connection_metadata(ZEMlib_send_handle sender) {
    if (sender) guarded([&] { sender->device().clear_connection_metadata(); });
}

ZEMlib_frame_type ZEMlib_send_capture(ZEMlib_send_handle sender, ZEMlib_metadata_frame* frame, uint32_t timeout_ms) {
    // Cleared first, so that a timeout or a null sender leaves the caller an empty record.
    if (frame) *frame = {};
    if (!sender || !frame) return ZEMlib_frame_type_none;
    return guarded([&] {
        const auto captured = sender->capture(timeout_ms);
        if (!captured) return ZEMlib_frame_type_none;
        // The length counts characters but the allocation counts bytes: a two-byte UTF-8 letter is
        // reported as 1 in a UTF-8 locale, yet takes 3 bytes with its terminator.
        const std::string& text = captured->text;
        *frame = {character_count(text), captured->timecode, new char[text.size() + 1]};
        std::memcpy(frame->data, text.c_str(), text.size() + 1);
        return ZEMlib_frame_type_metadata;
    });
}

void ZEMlib_send_free_metadata(ZEMlib_send_handle sender, const ZEMlib_metadata_frame* frame) {
    // Matches the new[] in ZEMlib_send_capture, so only text from there may be given, and only
    // once. An empty record is fine, as delete[] accepts null.
    if (sender && frame) delete[] frame->data;
}

bool ZEMlib_send_get_tally(ZEMlib_send_handle sender, ZEMlib_tally* tally, uint32_t timeout_ms) {
    // Returns before the device is asked, so a change that is still unread stays so for the next
    // call.
    if (!tally) return false;
    // A null sender reads as off and unchanged, without waiting out the timeout. The tally is
    // filled in even when nothing changed; the result tells only whether it did.
    const auto reading =
        sender ? guarded([&] { return sender->device().wait_for_tally(timeout_ms); }) : merged_tally::reading();
    *tally = {reading.state.on_program, reading.state.on_preview};
    return reading.changed;
}

int32_t ZEMlib_send_get_no_connections(ZEMlib_send_handle sender, uint32_t timeout_ms) {
    return sender ? guarded([&] { return sender->device().connection_count(timeout_ms); }) : 0;
}

void ZEMlib_send_set_failover(ZEMlib_send_handle sender, const ZEMlib_source* source) {
    // A null source is not ignored: the device gets a default-made one in its place.
    if (sender) guarded([&] { sender->device().set_failover(source ? *source : ZEMlib_source()); });
}
