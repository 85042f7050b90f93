// Where a receiver's connections leave video, audio and metadata, and where the application captures them.
#pragma once

#include <condition_variable>
#include <mutex>

#include "recv/frame_queue.h"

namespace Vellumcore::ZEM::Receive {

// Any thread may call anything.
class capture_queues {
public:
    struct counters {
        ZEMlib_recv_performance total{};
        ZEMlib_recv_performance dropped{};
        ZEMlib_recv_queue waiting{};
    };

    // Each takes over the frame's memory, and never waits for the application.
    void push(const ZEMlib_video_frame_v2& frame);
    void push(const ZEMlib_audio_frame_v2& frame);
    void push(const ZEMlib_metadata_frame& frame);

    // Takes a frame from the longest queue whose record is given. Ties go to video, then to audio.
    ZEMlib_frame_type capture(ZEMlib_video_frame_v2* video, ZEMlib_audio_frame_v2* audio,
                              ZEMlib_metadata_frame* metadata, uint32_t timeout_ms);

    // Makes every capture, waiting or still to come, return nothing.
    void close();

    counters count() const;

private:
    template <class Frame>
    void push(frame_queue<Frame>& queue, const Frame& frame);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    frame_queue<ZEMlib_video_frame_v2> video_queue_;
    frame_queue<ZEMlib_audio_frame_v2> audio_queue_;
    frame_queue<ZEMlib_metadata_frame> metadata_queue_;
    bool destroyed_ = false;
};

}  // namespace Vellumcore::ZEM::Receive
