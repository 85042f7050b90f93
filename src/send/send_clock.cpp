// The rules by which made-up timecodes snap to the streams.
#include "send/send_clock.h"

#include <algorithm>

namespace Vellumcore::ZEM {
namespace {

constexpr uint64_t snap_window = 500'000;
constexpr int64_t ticks_per_millisecond = ticks_per_second / 1000;

// Subtracts as unsigned numbers, because the distance between two far apart signed values can
// overflow int64_t.
uint64_t timecode_distance(int64_t a, int64_t b) {
    return static_cast<uint64_t>(std::max(a, b)) - static_cast<uint64_t>(std::min(a, b));
}

}  // namespace

// A caller's own timecode is returned unchanged and becomes the base from which later ones are
// made up.
int64_t send_clock::stamp(stream which, int64_t timecode, int64_t duration, steady_time time) {
    if (timecode == synthesized_timecode) return synthesize_timecode(which, duration, time);
    rebase(timecode, time);
    return timecode;
}

void send_clock::rebase(int64_t timecode, steady_time time) {
    // The base timecode and its time change together, so no reading mixes old and new.
    const std::lock_guard lock(mutex_);
    base_timecode_ = timecode;
    base_time_ = time;
}

int64_t send_clock::synthesize_timecode(stream which, int64_t duration, steady_time time) {
    const std::lock_guard lock(mutex_);
    position& own = which == stream::video ? video_ : audio_;
    const position& other = which == stream::video ? audio_ : video_;
    const int64_t clock = reading(time);
    int64_t timecode = clock;
    // The stream's own next position comes first, which keeps it free of gaps. The other stream's
    // positions follow, so that sound and picture line up.
    for (const int64_t candidate : {own.next, other.current, other.next}) {
        // With the clock at 1,400,000, a candidate of 1,000,000 is 400,000 away and is taken. At
        // 1,500,000 it is not, and the clock itself remains if no other fits.
        if (timecode_distance(candidate, clock) < snap_window) {
            timecode = candidate;
            break;
        }
    }
    // Counts on from the chosen timecode and not from the clock, so jitter in the calls does not
    // add up.
    own = {timecode, advance_timecode(timecode, duration)};
    return timecode;
}

// Finds the nearest known position without moving either stream. On a tie the earlier in the list
// wins.
int64_t send_clock::now(steady_time time) const {
    const std::lock_guard lock(mutex_);
    const int64_t clock = reading(time);
    const auto nearer = [clock](int64_t a, int64_t b) {
        return timecode_distance(a, clock) < timecode_distance(b, clock);
    };
    const int64_t nearest = std::min({video_.current, audio_.current, video_.next, audio_.next}, nearer);
    return timecode_distance(nearest, clock) <= snap_window ? nearest : clock;
}

// The caller must hold the mutex. Part milliseconds are dropped, so 1.7 elapsed counts as 1.
int64_t send_clock::reading(steady_time time) const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(time - base_time_);
    return advance_timecode(base_timecode_, elapsed.count() * ticks_per_millisecond);
}

}  // namespace Vellumcore::ZEM
