// The three queues of a receiver, and the choice between them.
#include "recv/capture_queues.h"

#include <algorithm>

#include "core/c_interface.h"

namespace Vellumcore::ZEM::Receive {

template <class Frame>
void capture_queues::push(frame_queue<Frame>& queue, const Frame& frame) {
    std::unique_lock lock(mutex_);
    const std::optional<Frame> dropped = queue.push(frame);
    lock.unlock();
    changed_.notify_all();
    if (dropped) free_frame(*dropped);
}

void capture_queues::push(const ZEMlib_video_frame_v2& frame) {
    push(video_queue_, frame);
}
void capture_queues::push(const ZEMlib_audio_frame_v2& frame) {
    push(audio_queue_, frame);
}
void capture_queues::push(const ZEMlib_metadata_frame& frame) {
    push(metadata_queue_, frame);
}

ZEMlib_frame_type capture_queues::capture(ZEMlib_video_frame_v2* video, ZEMlib_audio_frame_v2* audio,
                                          ZEMlib_metadata_frame* metadata, uint32_t timeout_ms) {
    if (!video && !audio && !metadata) return ZEMlib_frame_type_none;
    const auto longest = [&] {
        return std::max(
            {video ? video_queue_.size() : 0, audio ? audio_queue_.size() : 0, metadata ? metadata_queue_.size() : 0});
    };

    std::unique_lock lock(mutex_);
    if (timeout_ms > 0)
        changed_.wait_until(lock, deadline_after(timeout_ms), [&] { return destroyed_ || longest() > 0; });
    const int32_t length = longest();
    if (destroyed_ || length == 0) return ZEMlib_frame_type_none;

    const auto take = [length](auto& queue, auto* record) {
        if (!record || queue.size() != length) return false;
        *record = queue.pop();
        return true;
    };
    if (take(video_queue_, video)) return ZEMlib_frame_type_video;
    if (take(audio_queue_, audio)) return ZEMlib_frame_type_audio;
    take(metadata_queue_, metadata);
    return ZEMlib_frame_type_metadata;
}

void capture_queues::close() {
    const std::lock_guard lock(mutex_);
    destroyed_ = true;
    changed_.notify_all();
}

capture_queues::counters capture_queues::count() const {
    const std::lock_guard lock(mutex_);
    return {{video_queue_.total(), audio_queue_.total(), metadata_queue_.total()},
            {video_queue_.dropped(), audio_queue_.dropped(), metadata_queue_.dropped()},
            {video_queue_.size(), audio_queue_.size(), metadata_queue_.size()}};
}

}  // namespace Vellumcore::ZEM::Receive
