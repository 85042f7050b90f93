// Ten minutes of a 1080p60 stream with audio, while further receivers come and go beside a steady one: the memory,
// threads and descriptors of the sending and the receiving process stay flat, and no frame is lost. Linux only.

#include <algorithm>
#include <string>
#include <thread>

#include "support/load_run.h"

namespace Vellumcore::ZEM::bench {
namespace {

using namespace std::chrono_literals;

constexpr int minutes_of_streaming = 10;
constexpr auto sample_period = 10s;

// What a process held in each minute. Its lowest memory is what remains between frames, so it grows with a leak but
// not with a picture that happened to be in flight; threads and descriptors count at their most.
struct minute_figures {
    struct minute {
        double lowest_mb = 1e9, peak_resident_mb = 0;
        int threads = 0, descriptors = 0;
    };
    std::vector<minute> minutes;

    void add(int at, const process_usage& now) {
        if (at >= static_cast<int>(minutes.size())) minutes.resize(at + 1);
        minute& figures = minutes[at];
        figures.lowest_mb = std::min(figures.lowest_mb, now.resident_mb);
        figures.peak_resident_mb = std::max(figures.peak_resident_mb, now.peak_resident_mb);
        figures.threads = std::max(figures.threads, now.threads);
        figures.descriptors = std::max(figures.descriptors, now.descriptors);
    }
};

// Flat means that the last minute is no higher than the middle one, with 5 % of room in memory for what the allocator
// keeps. The first half is left for settling: the allocator takes a while to stock an arena for each of the threads
// that come and go. A steady leak shows in the second half all the same.
void report_minutes(const char* who, const minute_figures& figures) {
    const std::string what = std::string(who) + " over ten minutes";
    if (figures.minutes.size() < 3) return report(what.c_str(), "too few samples", "flat", false);
    const auto &middle = figures.minutes[figures.minutes.size() / 2 - 1], &late = figures.minutes.back();
    std::string memory;
    for (const auto& minute : figures.minutes) memory += formatted(" %.1f", minute.lowest_mb);
    report(what.c_str(),
           formatted("lowest memory by the minute%s MB; threads %d in the middle minute and %d in the last, "
                     "descriptors %d and %d",
                     memory.c_str(), middle.threads, late.threads, middle.descriptors, late.descriptors),
           "flat",
           late.lowest_mb <= middle.lowest_mb * 1.05 && late.threads <= middle.threads &&
               late.descriptors <= middle.descriptors);
    report((what + ", peak memory").c_str(), formatted("%.0f MB", late.peak_resident_mb), "under 100 MB",
           late.peak_resident_mb < 100);
}

void soak() {
    load_run run({{}}, minutes_of_streaming * 60, /*come_and_go=*/true);
    const int sender = run.senders().front().id(), receiver = run.receivers().front().id();
    minute_figures sent, received;
    // From the first sample on, each end is the load process and no longer the command that starts it.
    const auto start = std::chrono::steady_clock::now();
    for (int sample = 1; sample * sample_period < std::chrono::minutes(minutes_of_streaming); ++sample) {
        std::this_thread::sleep_until(start + sample * sample_period);
        const int minute = sample * sample_period / 1min;
        sent.add(minute, usage_of(sender));
        received.add(minute, usage_of(receiver));
    }
    const load_result result = run.finish();
    report_minutes("1080p60 sender", sent);
    report_minutes("receiving process", received);
    report(
        "ten minutes of 1080p60 with audio",
        formatted("%lld video and %lld audio frames lost after the first picture, while %d receivers came and went%s",
                  result.video_lost, result.audio_lost, result.cycles, result.complete ? "" : "; a process failed"),
        "none lost", result.complete && result.video_lost == 0 && result.audio_lost == 0);
}

}  // namespace
}  // namespace Vellumcore::ZEM::bench

int main() {
    Vellumcore::ZEM::bench::soak();
}
