// The pacing schedule, and the sleep that keeps to it.
#include "send/pacer.h"

#include <algorithm>
#include <thread>

namespace Vellumcore::ZEM {
namespace {

constexpr pacing_period longest_period = std::chrono::seconds(1000);

}  // namespace

pacing_period period_of(const video_frame_desc& picture) {
    const pacing_period frame(media_duration(picture.rate_d, picture.rate_n, pacing_period::period::den));
    return picture.is_field() ? frame / 2 : frame;
}

pacing_period period_of(const audio_frame_desc& audio) {
    return pacing_period(media_duration(audio.samples, audio.sample_rate, pacing_period::period::den));
}

void pacer::pace_frame(pacing_period period) {
    if (!enabled_) return;
    const steady_time due = schedule(period, std::chrono::steady_clock::now());
    // Less than a millisecond is not waited for. The schedule is absolute, so the shortfalls do not add up.
    std::this_thread::sleep_for(std::chrono::floor<std::chrono::milliseconds>(due - std::chrono::steady_clock::now()));
}

steady_time pacer::schedule(pacing_period period, steady_time now) {
    const std::lock_guard lock(mutex_);
    steady_time due = start_ + std::chrono::duration_cast<steady_time::duration>(elapsed_);
    if (now >= due) {
        due = start_ = now;
        elapsed_ = {};
    }
    elapsed_ += std::min(period, longest_period);
    return due;
}

}  // namespace Vellumcore::ZEM
