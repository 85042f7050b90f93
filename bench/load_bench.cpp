// The library under load, between processes on machines of a private network: many streams at once, the time from
// the send call to the capture, and what idle ends cost. Each figure is printed beside its target. Linux only.

#include <cstdio>
#include <thread>

#include "codec/front/kvx.h"
#include "core/buffer.h"
#include "send/stream_settings.h"
#include "support/compare.h"
#include "support/load_run.h"
#include "support/photograph.h"
#include "zem/zem.h"

namespace Vellumcore::ZEM::bench {
namespace {

using namespace std::chrono_literals;

// Puts the library under load in three groups: idle ends, latency and long streams. The work is
// done by child processes that are started with a role and print their results; this program
// collects those and reports each figure with its target and whether it was met. The latency
// target is no constant: it is worked out from the codec's own times, measured here in this
// process after the stream has finished.
constexpr int seconds_of_streaming = 60;
constexpr double frame_ms = 1000.0 / 60;

// Passes only if every process finished and nothing was lost; zero losses from a run that broke
// off do not count.
void report_losses(const char* what, const load_result& result) {
    report(what,
           formatted("%lld video and %lld audio frames lost after the first picture%s", result.video_lost,
                     result.audio_lost, result.complete ? "" : ", and a process failed"),
           "none", result.complete && result.video_lost == 0 && result.audio_lost == 0);
}

// The library's own coding of the same footage at 1080p60, alone on one thread: the median milliseconds a frame. It
// keeps the stream's pace, and so meets caches as cold as the stream's.
struct codec_times {
    double encode_ms, decode_ms;
};

codec_times code_alone() {
    // The photograph is 64 pixels wider than the frame, so a row is 3968 bytes, and a frame is a
    // window that moves across it without copying.
    constexpr int width = 1920, height = 1080, pan = 64, row_bytes = 2 * (width + pan);
    const stream_settings stream = settings_for({.width = width, .height = height, .rate_n = 60, .rate_d = 1});
    const KvxFormatHeader format{.width = width, .height = height, .bit_count = 16, .compression = ZEMlib_fourcc_UYVY};
    const KvxEncoderHandle encoder(KvxEncoderCreateProgressive(format, stream.fourcc, 98));
    const KvxDecoderHandle decoder(KvxDecoderCreateProgressive(format, stream.fourcc));
    KvxEncoderSetFrameBytes(encoder.get(), stream.bytes_per_frame);
    const auto coded = buffer::make(KvxMaxFrameBytes(encoder.get()));
    const std::vector<uint8_t> picture = photograph_uyvy(width + pan, height);
    std::vector<uint8_t> decoded(size_t{2} * width * height);

    std::vector<double> encode, decode;
    const auto start = std::chrono::steady_clock::now();
    // 256 frames, of which the first 64 are left out of the medians.
    for (int frame = 0; frame < 4 * pan; ++frame) {
        // Each wake-up is reckoned from the start, so a late frame does not delay those after it.
        // Multiplying before dividing keeps rounding from adding up: frame 1 is due at 16,666
        // microseconds, frame 60 at exactly one second.
        std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000) * frame / 60);
        // The window goes out and back: step 0 gives 0, step 32 gives 64, step 63 gives 2. The
        // shift is always even, so a UYVY pair is never split, and at most 64, so the window stays
        // inside the photograph.
        const int step = frame % pan, shift = 2 * std::min(step, pan - step);
        size_t size = 0;
        const double encode_ms = milliseconds_of([&] {
            size = KvxCompressProgressive(encoder.get(), coded->bytes(), {{picture.data() + 2 * shift, row_bytes}, {}});
        });
        const double decode_ms = milliseconds_of([&] {
            KvxDecompressFirstField(decoder.get(), {{decoded.data(), 2 * width}, {}}, coded->bytes().first(size));
        });
        // Once the rate control has settled.
        if (frame >= pan) {
            encode.push_back(encode_ms);
            decode.push_back(decode_ms);
        }
    }
    return {percentile(encode, 0.5), percentile(decode, 0.5)};
}

void streams_at_once() {
    // Each run is finished before the next is started, so the three loads do not disturb one
    // another.
    report_losses("eight 1080p60 streams with audio, for a minute",
                  load_run(std::vector<stream_plan>(8), seconds_of_streaming).finish());
    report_losses("one 3840x2160 stream at 60 with audio, for a minute",
                  load_run({{.width = 3840, .height = 2160}}, seconds_of_streaming).finish());
    report_losses("one 1080p60 sender with 16 receivers, 12 of them preview, for a minute",
                  load_run({{.full = 4, .preview = 12}}, seconds_of_streaming).finish());
}

void latency() {
    const load_result result = load_run({{}}, 20).finish();
    // Measured after the stream has ended, so that the two do not compete for the processor.
    const codec_times alone = code_alone();
    // One frame's duration plus coding both ways: with 3 ms to encode and 4 ms to decode, 16.7 + 3
    // + 4 allows 23.7 ms.
    const double limit = frame_ms + alone.encode_ms + alone.decode_ms;
    report("1080p60 from the send call to the capture, median", formatted("%.1f ms", result.median_ms), "none set",
           result.complete);
    report("1080p60 from the send call to the capture, 99th percentile",
           formatted("%.1f ms; a frame is %.1f ms, encoding %.1f ms and decoding %.1f ms", result.p99_ms, frame_ms,
                     alone.encode_ms, alone.decode_ms),
           formatted("at most %.1f ms", limit), result.complete && result.p99_ms <= limit);
    report("1080p60 sender, peak memory", formatted("%.0f MB", result.sender_peak_mb), "under 100 MB",
           result.sender_peak_mb < 100);
    report("1080p60 receiver, peak memory", formatted("%.0f MB", result.receiver_peak_mb), "under 100 MB",
           result.receiver_peak_mb < 100);
}

// A sender with a receiver connected and nothing to send, and a finder that knows the source.
void idle_ends() {
    // Zero seconds makes the sender go idle without sending a frame once its wait for connections
    // is over, and zero frames makes the receiver idle after connecting.
    test::child_process sender(load_process(2, {"send", "idle", "1920", "1080", "0", "2"}));
    test::child_process receiver(load_process(1, {"receive", "host2 (idle)", "full", "0"}));
    test::child_process finder(load_process(1, {"find"}));
    const auto ready = [](test::child_process& process) { return says(process, "ready", 2min); };
    // The processes are waited for in turn, up to two minutes each. If one never gets ready, a
    // single failed line stands in for all three figures.
    if (!(ready(sender) && ready(receiver) && ready(finder))) return report("idle ends", "failed", "", false);

    // Lets the work of starting and connecting die down before the first reading.
    std::this_thread::sleep_for(2s);
    constexpr double window_s = 30;
    const auto cpu = [&](const test::child_process& process) { return usage_of(process.id()).cpu_seconds; };
    // Finder, sender, receiver: the same order here, in the second reading and in the names, since
    // the loop pairs them by index.
    const double before[] = {cpu(finder), cpu(sender), cpu(receiver)};
    std::this_thread::sleep_for(std::chrono::duration<double>(window_s));
    const double after[] = {cpu(finder), cpu(sender), cpu(receiver)};
    const char* names[] = {"idle finder, processor", "idle sender, processor", "idle receiver, processor"};
    for (int i = 0; i < 3; ++i) {
        // Processor seconds over elapsed seconds: 0.15 s used in the 30 s window is 0.5 % of a
        // core, and the limit is reached at 0.3 s.
        const double percent = 100 * (after[i] - before[i]) / window_s;
        report(names[i], formatted("%.2f %% of a core", percent), "under 1 %", percent < 1);
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::bench

int main() {
    using namespace Vellumcore::ZEM::bench;
    // The quiet measurements come first and the minute-long loads last.
    idle_ends();
    latency();
    streams_at_once();
}
