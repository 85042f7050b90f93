// Holds back an application that submits a stream faster than real time.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "send/frame_desc.h"
#include "send/send_clock.h"

namespace Vellumcore::ZEM {

// The common frame rates and sample rates all last a whole number of these.
using pacing_period = std::chrono::duration<int64_t, std::ratio<1, 480'000>>;

// How long a picture or a buffer lasts. Its rate is positive.
pacing_period period_of(const video_frame_desc& picture);
pacing_period period_of(const audio_frame_desc& audio);

class pacer {
public:
    explicit pacer(bool enabled) : enabled_(enabled) {}

    // Waits until everything submitted before this frame has had its time.
    void pace_frame(pacing_period period);

    // Books a frame and says when it is due. A late frame restarts the schedule, so no burst follows a stall.
    steady_time schedule(pacing_period period, steady_time now);

private:
    const bool enabled_;

    std::mutex mutex_;
    steady_time start_;
    pacing_period elapsed_{0};
};

}  // namespace Vellumcore::ZEM
