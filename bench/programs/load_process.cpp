// One end of the load benchmarks, as an application of its own that uses only the shipped library:
//
//     load_process send NAME WIDTH HEIGHT SECONDS CONNECTIONS
//     load_process receive SOURCE full|preview FRAMES [come-and-go]
//     load_process find
//
// A sender waits for that many connections, then sends the panning photograph and a tone at 60 frames a second, each
// frame numbered by its timecode. A receiver takes frames until the last one has come, and prints what it lost after
// its first picture and how long its pictures took from the send call to the capture; with come-and-go, further
// receivers come and go beside it all the while. With nothing to send or receive, each prints "ready" and idles. Each
// ends when its input closes, having printed "ready" when its work was done.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "support/photograph.h"
#include "zem/zem.h"

namespace {

using namespace std::chrono;

constexpr int frames_per_second = 60;
constexpr int sample_rate = 48000;
constexpr int samples_per_frame = sample_rate / frames_per_second;
constexpr int channels = 2;
// The photograph pans this far, and back, in steps of two pixels so that each step keeps the UYVY pairs whole.
constexpr int pan = 64;
constexpr int64_t ticks_per_second = 10'000'000;

int64_t timecode_of(int64_t frame) {
    return frame * ticks_per_second / frames_per_second;
}
int64_t frame_of(int64_t timecode) {
    return (timecode * frames_per_second + ticks_per_second / 2) / ticks_per_second;
}

// Now, as the library stamps what it sends: 100-nanosecond units since 1601.
int64_t wall_clock_now() {
    constexpr int64_t seconds_from_1601_to_1970 = 11'644'473'600;
    return duration_cast<duration<int64_t, std::ratio<1, ticks_per_second>>>(system_clock::now().time_since_epoch())
               .count() +
           seconds_from_1601_to_1970 * ticks_per_second;
}

void idle_until_input_closes() {
    std::puts("ready");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
    }
}

int send(const std::string& name, int width, int height, int seconds, int connections) {
    const ZEMlib_send_settings settings{name.c_str(), nullptr, false, false};
    const ZEMlib_send_handle sender = ZEMlib_send_create(&settings);
    if (!sender) return 1;
    const auto deadline = steady_clock::now() + minutes(2);
    while (ZEMlib_send_get_no_connections(sender, 100) < connections && steady_clock::now() < deadline) {
    }

    std::vector<uint8_t> picture = Vellumcore::ZEM::bench::photograph_uyvy(width + pan, height);
    const int row_bytes = 2 * (width + pan);
    // 1200 Hz, whose period of 40 samples goes into a frame's 800, so that each frame's tone runs on into the next.
    std::vector<float> tone(size_t{channels} * samples_per_frame);
    for (size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<float>(0.1 * std::sin(static_cast<double>(i) * 2 * std::numbers::pi / 40));
    }

    const int64_t frames = int64_t{seconds} * frames_per_second;
    const auto start = steady_clock::now();
    for (int64_t frame = 0; frame < frames; ++frame) {
        std::this_thread::sleep_until(start + microseconds(1'000'000) * frame / frames_per_second);
        const int step = static_cast<int>(frame % pan);
        const int shift = 2 * std::min(step, pan - step);
        const ZEMlib_video_frame_v2 video{width,
                                          height,
                                          ZEMlib_fourcc_UYVY,
                                          frames_per_second,
                                          1,
                                          16.0F / 9,
                                          ZEMlib_frame_format_progressive,
                                          timecode_of(frame),
                                          picture.data() + 2 * shift,
                                          row_bytes,
                                          nullptr,
                                          0};
        ZEMlib_send_send_video_async_v2(sender, &video);
        const ZEMlib_audio_frame_v2 audio{
            sample_rate, channels, samples_per_frame, timecode_of(frame), tone.data(), samples_per_frame * 4,
            nullptr,     0};
        ZEMlib_send_send_audio_v2(sender, &audio);
    }
    ZEMlib_send_send_video_async_v2(sender, nullptr);
    idle_until_input_closes();
    ZEMlib_send_destroy(sender);
    return 0;
}

ZEMlib_recv_handle make_receiver(const std::string& source, int32_t bandwidth) {
    const ZEMlib_recv_settings settings{{source.c_str(), nullptr}, ZEMlib_colour_format_UYVY_BGRA, bandwidth, true};
    return ZEMlib_recv_create_v2(&settings);
}

// What a stream of numbered frames lost from the first frame that came. One that carries only every `stride`th frame
// has lost one only where a gap is that much wider.
struct numbered_frames {
    int64_t stride = 1, last = -1, missing = 0;

    void add(int64_t timecode) {
        const int64_t frame = frame_of(timecode);
        if (last >= 0) missing += std::max<int64_t>(0, (frame - last) / stride - 1);
        last = frame;
    }
    // The end counts as the frame after the last one sent.
    int64_t lost(int64_t frames) const {
        return last < 0 ? frames : missing + std::max<int64_t>(0, (frames - last) / stride - 1);
    }
    bool has_ended(int64_t frames) const { return last >= frames - stride; }
};

double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    const auto place = samples.begin() + static_cast<ptrdiff_t>(fraction * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), place, samples.end());
    return *place;
}

// Receivers of alternate bandwidths, each kept until its first picture and a second more.
void come_and_go(const std::string& source, const std::atomic<bool>& done, int& cycles) {
    for (int round = 0; !done; ++round) {
        const ZEMlib_recv_handle receiver =
            make_receiver(source, round % 2 ? ZEMlib_bandwidth_preview : ZEMlib_bandwidth_full);
        bool pictured = false;
        auto until = steady_clock::now() + seconds(20);
        while (!done && steady_clock::now() < until) {
            ZEMlib_video_frame_v2 video{};
            ZEMlib_audio_frame_v2 audio{};
            const ZEMlib_frame_type type = ZEMlib_recv_capture_v2(receiver, &video, &audio, nullptr, 100);
            if (type == ZEMlib_frame_type_video) {
                ZEMlib_recv_free_video_v2(receiver, &video);
                if (!pictured) until = steady_clock::now() + seconds(1);
                pictured = true;
            } else if (type == ZEMlib_frame_type_audio) {
                ZEMlib_recv_free_audio_v2(receiver, &audio);
            }
        }
        ZEMlib_recv_destroy(receiver);
        cycles += pictured;
        std::this_thread::sleep_for(seconds(1));
    }
}

int receive(const std::string& source, int32_t bandwidth, int64_t frames, bool coming_and_going) {
    const ZEMlib_recv_handle receiver = make_receiver(source, bandwidth);
    if (!receiver) return 1;
    if (frames == 0) {
        const auto deadline = steady_clock::now() + minutes(2);
        while (ZEMlib_recv_get_no_connections(receiver) == 0 && steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(10));
        }
        idle_until_input_closes();
        ZEMlib_recv_destroy(receiver);
        return 0;
    }

    std::atomic<bool> done = false;
    int cycles = 0;
    std::jthread visitor;
    if (coming_and_going) visitor = std::jthread([&] { come_and_go(source, done, cycles); });

    // The sender makes a preview at most every 25 ms, so at 60 frames a second of every other frame.
    numbered_frames video_frames{.stride = bandwidth == ZEMlib_bandwidth_preview ? 2 : 1}, audio_frames;
    std::vector<double> latencies;
    int64_t pictures = 0;
    // Long enough to find the source at first; then the stream has ended once it stays silent.
    uint32_t patience_ms = 120'000;
    while (!video_frames.has_ended(frames) || !audio_frames.has_ended(frames)) {
        ZEMlib_video_frame_v2 video{};
        ZEMlib_audio_frame_v2 audio{};
        const ZEMlib_frame_type type = ZEMlib_recv_capture_v2(receiver, &video, &audio, nullptr, patience_ms);
        if (type == ZEMlib_frame_type_video) {
            // The first second sets up the decoder and its memory, once.
            if (++pictures > frames_per_second) {
                latencies.push_back(static_cast<double>(wall_clock_now() - video.timestamp) / 10'000);
            }
            video_frames.add(video.timecode);
            ZEMlib_recv_free_video_v2(receiver, &video);
        } else if (type == ZEMlib_frame_type_audio) {
            audio_frames.add(audio.timecode);
            ZEMlib_recv_free_audio_v2(receiver, &audio);
        } else if (type == ZEMlib_frame_type_none) {
            break;
        }
        if (video_frames.last >= 0) patience_ms = 3000;
    }
    done = true;
    if (visitor.joinable()) visitor.join();

    std::printf("result video_lost=%lld audio_lost=%lld median_ms=%.2f p99_ms=%.2f cycles=%d\n",
                static_cast<long long>(video_frames.lost(frames)), static_cast<long long>(audio_frames.lost(frames)),
                percentile(latencies, 0.5), percentile(latencies, 0.99), cycles);
    idle_until_input_closes();
    ZEMlib_recv_destroy(receiver);
    return video_frames.last >= 0 ? 0 : 1;
}

int find() {
    const ZEMlib_find_settings settings{true, nullptr, nullptr};
    const ZEMlib_find_handle finder = ZEMlib_find_create_v2(&settings);
    if (!finder) return 1;
    uint32_t count = 0;
    const auto deadline = steady_clock::now() + minutes(2);
    while (count == 0 && steady_clock::now() < deadline) ZEMlib_find_get_sources(finder, &count, 1000);
    idle_until_input_closes();
    ZEMlib_find_destroy(finder);
    return count > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    const std::string role = words.empty() ? "" : words[0];
    if (role == "send" && words.size() == 6) {
        return send(words[1], std::stoi(words[2]), std::stoi(words[3]), std::stoi(words[4]), std::stoi(words[5]));
    }
    if (role == "receive" && (words.size() == 4 || words.size() == 5)) {
        const int32_t bandwidth = words[2] == "preview" ? ZEMlib_bandwidth_preview : ZEMlib_bandwidth_full;
        return receive(words[1], bandwidth, std::stoll(words[3]), words.size() == 5 && words[4] == "come-and-go");
    }
    if (role == "find" && words.size() == 1) return find();
    std::fputs("usage: load_process send|receive|find ...\n", stderr);
    return 2;
}
