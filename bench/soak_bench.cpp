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

// The most that a process held in each minute.
struct minute_peaks {
    std::vector<process_usage> minutes;

    void add(int minute, const process_usage& now) {
        if (minute >= static_cast<int>(minutes.size())) minutes.resize(minute + 1);
        process_usage& peak = minutes[minute];
        peak.resident_mb = std::max(peak.resident_mb, now.resident_mb);
        peak.peak_resident_mb = std::max(peak.peak_resident_mb, now.peak_resident_mb);
        peak.threads = std::max(peak.threads, now.threads);
        peak.descriptors = std::max(peak.descriptors, now.descriptors);
    }
};

// Flat means that the last minute holds no more than the second, when all has started, with 5 % of room for the
// memory that the allocator keeps.
void report_minutes(const char* who, const minute_peaks& peaks) {
    const std::string what = std::string(who) + " over ten minutes";
    if (peaks.minutes.size() < 3) return report(what.c_str(), "too few samples", "flat", false);
    const process_usage &early = peaks.minutes[1], &late = peaks.minutes.back();
    std::string memory;
    for (const process_usage& minute : peaks.minutes) memory += formatted(" %.1f", minute.resident_mb);
    report(what.c_str(),
           formatted("memory by the minute%s MB; threads %d in the second minute and %d in the last, descriptors %d "
                     "and %d",
                     memory.c_str(), early.threads, late.threads, early.descriptors, late.descriptors),
           "flat",
           late.resident_mb <= early.resident_mb * 1.05 && late.threads <= early.threads &&
               late.descriptors <= early.descriptors);
    report((what + ", peak memory").c_str(), formatted("%.0f MB", late.peak_resident_mb), "under 100 MB",
           late.peak_resident_mb < 100);
}

void soak() {
    load_run run({{}}, minutes_of_streaming * 60, /*come_and_go=*/true);
    const int sender = run.senders().front().id(), receiver = run.receivers().front().id();
    minute_peaks sent, received;
    const auto start = std::chrono::steady_clock::now();
    for (int sample = 0; sample * sample_period < std::chrono::minutes(minutes_of_streaming); ++sample) {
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
