// What a sender costs at 1080p60 beside the encoder alone, in processor time for each frame. The targets are a
// cost_ratio of at most 1.5 with one receiver, and a further_receiver_ratio of at most 0.1. Linux only: it reads the
// processor time of single threads.

#include <pthread.h>

#include <atomic>
#include <list>
#include <thread>

#include "codec/front/kvx.h"
#include "platform/socket.h"
#include "send/control_texts.h"
#include "send/stream_settings.h"
#include "support/compare.h"
#include "support/photograph.h"
#include "support/processor_time.h"
#include "support/waiting.h"
#include "wire/headers.h"
#include "zem/zem.h"

namespace Vellumcore::ZEM::bench {
namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int frames_per_second = 60;
constexpr int further_receivers = 8;

// Takes the full-size stream in paced pieces, as a receiver does, and throws it away.
class sink {
public:
    sink() {
        static uint16_t port = 21000;  // A multiple of 3, so that no picture is held back.
        socket_.bind({platform::any_address, port += 3});
        socket_.start_connect({platform::loopback_address, 5961});
        platform::wait_writable(socket_, nullptr, test::patience);
        socket_.send(make_text_frame(version_text(), 0)->bytes());
        socket_.send(make_text_frame(R"(<zem_enabled_streams video="true"/>)", 0)->bytes());
        thread_ = std::jthread([this] { read(); });
    }

    ~sink() { socket_.shutdown(); }

    double cpu_time() {
        clockid_t clock{};
        pthread_getcpuclockid(thread_.native_handle(), &clock);
        return cpu_milliseconds(clock);
    }

    std::atomic<size_t> bytes{0};

private:
    void read() {
        std::vector<uint8_t> block(256 * 1024);
        for (;;) {
            platform::wait_readable(socket_, nullptr, std::nullopt);
            const auto result = socket_.receive(block);
            if (result.status == platform::io_status::closed || result.status == platform::io_status::failed) return;
            bytes += result.bytes;
        }
    }

    const platform::tcp_socket socket_ = platform::tcp_socket::open();
    std::jthread thread_;
};

// Both sides get the same panning pictures at the same pace, and so meet equally cold caches.
class footage {
public:
    footage() {
        for (int shift = 0; shift < 16; shift += 2) pictures_.push_back(photograph_uyvy(width, height, shift));
    }

    // Plays a second of it, and answers this process's time for each frame without that of the sinks.
    template <class Use>
    double cost_of(Use use, std::list<sink>& sinks) {
        const auto used = [&] {
            double time = cpu_milliseconds(CLOCK_PROCESS_CPUTIME_ID);
            for (sink& reader : sinks) time -= reader.cpu_time();
            return time;
        };
        const double before = used();
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 1; frame <= frames_per_second; ++frame) {
            use(pictures_[frame % pictures_.size()].data());
            std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000) * frame / frames_per_second);
        }
        return (used() - before) / frames_per_second;
    }

private:
    std::vector<std::vector<uint8_t>> pictures_;
};

void sender_against_bare_encode(benchmark::State& state) {
    const stream_settings stream =
        settings_for({.width = width, .height = height, .rate_n = frames_per_second, .rate_d = 1});
    const KvxFormatHeader format{.width = width, .height = height, .bit_count = 16, .compression = ZEMlib_fourcc_UYVY};
    const KvxEncoderHandle encoder(KvxEncoderCreateProgressive(format, stream.fourcc, 98));
    KvxEncoderSetFrameBytes(encoder.get(), stream.bytes_per_frame);
    const auto out = buffer::make(KvxMaxFrameBytes(encoder.get()));
    const auto encode = [&](const uint8_t* pixels) {
        KvxCompressProgressive(encoder.get(), out->bytes(), {{pixels, 2 * width}, {}});
    };

    const ZEMlib_send_settings settings{"bench", nullptr, false, false};
    ZEMlib_send_handle sender = ZEMlib_send_create(&settings);
    const auto send = [&](uint8_t* pixels) {
        const ZEMlib_video_frame frame{width,
                                       height,
                                       ZEMlib_fourcc_UYVY,
                                       frames_per_second,
                                       1,
                                       0,
                                       ZEMlib_frame_format_progressive,
                                       ZEMlib_timecode_synthesise,
                                       pixels,
                                       2 * width};
        ZEMlib_send_send_video_async(sender, &frame);
    };

    footage film;
    std::list<sink> sinks(1);
    // Until the rate control has settled.
    film.cost_of(encode, sinks);
    film.cost_of(send, sinks);

    std::vector<double> bare, ours, ratios, further, faults, kilobytes;
    for ([[maybe_unused]] auto round : state) {
        bare.push_back(film.cost_of(encode, sinks));
        const double faults_before = page_faults();
        sinks.front().bytes = 0;
        ours.push_back(film.cost_of(send, sinks));
        faults.push_back((page_faults() - faults_before) / frames_per_second);
        kilobytes.push_back(static_cast<double>(sinks.front().bytes) / 1000 / frames_per_second);
        ratios.push_back(ours.back() / bare.back());

        sinks.resize(1 + further_receivers);
        further.push_back((film.cost_of(send, sinks) - ours.back()) / further_receivers / bare.back());
        sinks.resize(1);
    }
    ZEMlib_send_destroy(sender);

    state.counters["encode_ms"] = percentile(bare, 0.5);
    state.counters["sender_ms"] = percentile(ours, 0.5);
    state.counters["cost_ratio"] = percentile(ratios, 0.5);
    state.counters["further_receiver_ratio"] = percentile(further, 0.5);
    state.counters["page_faults_a_frame"] = percentile(faults, 0.5);
    state.counters["kilobytes_a_frame"] = percentile(kilobytes, 0.5);
}
BENCHMARK(sender_against_bare_encode)->Iterations(7)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vellumcore::ZEM::bench
