// Turns the application's video records into the sender's, and sorts the texts that come back.
#include "send/zem_send_local.h"

#include <utility>

#include "core/c_interface.h"
#include "core/fourcc.h"
#include "send/control_texts.h"

namespace Vellumcore::ZEM {
namespace {

// Translates the application's video records into the sender's own description, and holds the
// texts that wait for the application. A video call first waits for the asynchronous picture
// before it, then describes the new one and gives it to the device. Texts arrive through the
// callback given to the device, are sorted by destination, and reach capture() through a bounded
// queue. That callback runs on other threads than capture(), so queue_mutex_ guards the queue.
constexpr size_t most_queued_texts = 16;

std::optional<pixel_layout> layout_of(uint32_t fourcc) {
    switch (fourcc) {
        case make_fourcc("UYVY"): return pixel_layout::uyvy;
        case make_fourcc("UYVA"): return pixel_layout::uyva;
        case make_fourcc("BGRA"): return pixel_layout::bgra;
        case make_fourcc("BGRX"): return pixel_layout::bgrx;
        case make_fourcc("RGBA"): return pixel_layout::rgba;
        case make_fourcc("RGBX"): return pixel_layout::rgbx;
        default: return std::nullopt;
    }
}

std::optional<field_kind> field_mode_of(int32_t frame_format) {
    constexpr std::array modes{field_kind::interleaved, field_kind::progressive, field_kind::first, field_kind::second};
    // The cast turns a negative format into a huge number, so one comparison rejects both ends.
    // The order of `modes` gives the numbers 0 to 3 their meaning.
    if (static_cast<uint32_t>(frame_format) >= modes.size()) return std::nullopt;
    return modes[frame_format];
}

std::optional<video_frame_desc> describe(const ZEMlib_video_frame_v2& frame) {
    const auto layout = layout_of(frame.fourcc);
    const auto field_mode = field_mode_of(frame.frame_format);
    // An unknown pixel or frame format gives no picture, and send_video then drops the frame.
    if (!layout || !field_mode) return std::nullopt;
    video_frame_desc picture{.width = frame.width,
                             .height = frame.height,
                             .aspect = frame.aspect_ratio,
                             .rate_n = frame.frame_rate_num,
                             .rate_d = frame.frame_rate_den,
                             .timecode = frame.timecode,
                             .layout = *layout,
                             .field_mode = *field_mode,
                             .data = frame.data,
                             .stride = frame.row_bytes};
    if (*layout == pixel_layout::uyva && frame.data != nullptr) {
        // Behind all the rows that the caller has, an odd last one included.
        picture.alpha = frame.data + ptrdiff_t{frame.row_bytes} * frame.height;
        // Alpha has one byte per pixel against two for UYVY: at 1920x1080 with rows of 3840 bytes,
        // it starts 4,147,200 bytes in and has rows of 1920.
        picture.alpha_stride = frame.row_bytes / 2;
    }
    return picture;
}

}  // namespace

zem_send_local::zem_send_local(const ZEMlib_send_settings& settings)
    : device_({.name = settings.name,
               .groups = settings.groups,
               .pace_video = is_set(settings.pace_video),
               .pace_audio = is_set(settings.pace_audio)},
              [this](timed_text text) { queue_user_metadata(std::move(text)); }) {}

void zem_send_local::send_video(const ZEMlib_video_frame_v2* frame, bool asynchronous) {
    // Comes before the null test, so that a call without a frame still waits for the earlier
    // picture to complete.
    completion_.wait();
    const auto picture = frame != nullptr ? describe(*frame) : std::nullopt;
    if (!picture) return;
    // These two go without a completion, even if the caller asked for asynchronous sending.
    // begin() is called only when one is handed over, since the next call waits for it.
    const bool always_synchronous = picture->layout == pixel_layout::rgba || picture->layout == pixel_layout::rgbx;
    device_.send_video(*picture, frame->metadata, asynchronous && !always_synchronous ? completion_.begin() : nullptr);
}

std::optional<timed_text> zem_send_local::capture(uint32_t timeout_ms) {
    std::unique_lock lock(queue_mutex_);
    // The condition is tested before any sleep, so a queued text is returned even with a timeout
    // of 0.
    if (!queue_wake_.wait_until(lock, deadline_after(timeout_ms), [this] { return !metadata_queue_.empty(); })) {
        return std::nullopt;
    }
    timed_text oldest = std::move(metadata_queue_.front());
    metadata_queue_.pop_front();
    return oldest;
}

void zem_send_local::queue_user_metadata(timed_text text) {
    const text_destination destination = destination_of(text.text);
    if (destination == text_destination::nowhere) return;
    if (destination == text_destination::control_bridge) return bridge_.forward(std::move(text.text));

    const std::lock_guard lock(queue_mutex_);
    metadata_queue_.push_back(std::move(text));
    // The oldest goes: with 16 waiting, a 17th pushes out the first, so an application that never
    // captures cannot make the queue grow.
    if (metadata_queue_.size() > most_queued_texts) metadata_queue_.pop_front();
    queue_wake_.notify_one();
}

}  // namespace Vellumcore::ZEM
