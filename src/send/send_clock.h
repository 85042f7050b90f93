// Makes up timecodes for frames that come without one, and follows the timecodes of frames that bring their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>

#include "core/wall_clock.h"

namespace Vellumcore::ZEM {

using steady_time = std::chrono::steady_clock::time_point;

// The timecode with which a caller asks for one to be made up.
inline constexpr int64_t synthesized_timecode = std::numeric_limits<int64_t>::max();

// How long `count` things last at `rate` a second, to the nearest unit. The rate is positive.
constexpr int64_t media_duration(int32_t count, int32_t rate, int64_t units_per_second = ticks_per_second) {
    return (count * units_per_second + rate / 2) / rate;
}

// A caller's timecode may be any number, so sums wrap.
constexpr int64_t advance_timecode(int64_t timecode, int64_t duration) {
    return static_cast<int64_t>(static_cast<uint64_t>(timecode) + static_cast<uint64_t>(duration));
}

class send_clock {
public:
    enum class stream { video, audio };

    // The clock reads `timecode` at `time`.
    send_clock(int64_t timecode, steady_time time) : base_timecode_(timecode), base_time_(time) {}

    // The timecode that a frame goes out with: its own, to which the clock is then set, or one made up for it.
    int64_t stamp(stream which, int64_t timecode, int64_t duration, steady_time time);

    void rebase(int64_t timecode, steady_time time);

    // Continues the stream without a gap if that stays near the clock, or else joins the other stream if that is near.
    int64_t synthesize_timecode(stream which, int64_t duration, steady_time time);

    // The timecode for a text: the nearest edge of a frame, or the clock's own reading when none is near.
    int64_t now(steady_time time) const;

private:
    struct position {
        int64_t current = 0;
        int64_t next = 0;
    };

    int64_t reading(steady_time time) const;

    mutable std::mutex mutex_;
    int64_t base_timecode_;
    steady_time base_time_;
    position video_;
    position audio_;
};

}  // namespace Vellumcore::ZEM
