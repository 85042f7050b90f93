// What a receiver costs at 1080p60 beside the decoder alone, in processor time for each UYVY frame. The target is a
// cost_ratio of at most 1.3.

#include <thread>

#include "support/application.h"
#include "support/compare.h"
#include "support/photograph.h"
#include "support/processor_time.h"
#include "support/scripted_sender.h"
#include "support/sender_messages.h"

namespace Vellumcore::ZEM::bench {
namespace {

constexpr KvxFormatHeader format{.width = 1920, .height = 1080, .bit_count = 16, .compression = ZEMlib_fourcc_UYVY};
constexpr uint32_t stream_kind = make_fourcc("KVX2");
constexpr int row_bytes = 2 * format.width;
constexpr int frames_per_second = 60;
constexpr int bytes_per_frame = 275'000;  // What a sender aims for at this size and rate.
constexpr auto frame_time = std::chrono::microseconds(1'000'000) / frames_per_second;

// The panning photograph, once the rate control has settled.
std::vector<test::scripted_video> coded_footage() {
    const KvxEncoderHandle encoder(KvxEncoderCreateProgressive(format, stream_kind, 98));
    KvxEncoderSetFrameBytes(encoder.get(), bytes_per_frame);
    test::byte_string out(KvxMaxFrameBytes(encoder.get()));
    std::vector<test::scripted_video> frames;
    for (int shift = 0; shift < 16; shift += 2) {
        const auto pixels = photograph_uyvy(format.width, format.height, shift);
        size_t size = 0;
        for (int i = 0; i < 20; ++i)
            size = KvxCompressProgressive(encoder.get(), out, {{pixels.data(), row_bytes}, {}});
        frames.push_back({{stream_kind, format.width, format.height, frames_per_second, 1, 0, 0, 1, 0, 0},
                          {out.begin(), out.begin() + size}});
    }
    return frames;
}

// Sends in pieces that are spread over 90 % of the frame's time, as a sender does, and answers what that cost.
double send_paced(const test::accepted_receiver& connection, const test::scripted_video& frame) {
    const double before = cpu_milliseconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    const test::byte_string message = frame.bytes();
    for (size_t offset = 0; offset < message.size(); offset += zem_send::piece_size) {
        std::this_thread::sleep_until(start + frame_time * 0.9 * offset / message.size());
        const auto piece = std::span(message).subspan(offset, std::min(zem_send::piece_size, message.size() - offset));
        connection.send(test::wire_piece(zem_send::type_video, offset, message.size(), piece));
    }
    return cpu_milliseconds(CLOCK_THREAD_CPUTIME_ID) - before;
}

// The two take turns frame by frame, each after a frame's time of rest, and so meet equally cold caches.
void receiver_against_bare_decode(benchmark::State& state) {
    const auto frames = coded_footage();
    const KvxDecoderHandle decoder(KvxDecoderCreateProgressive(format, stream_kind));
    std::vector<uint8_t> picture(row_bytes * format.height);

    const test::scripted_sender sender;
    const test::app_receiver receiver({.address = sender.address()});
    const test::accepted_receiver connection(sender.accept()), other_connection(sender.accept());

    std::vector<double> bare, ours, ratios, faults;
    for ([[maybe_unused]] auto round : state) {
        const test::scripted_video& frame = frames[bare.size() % frames.size()];
        const double faults_before = page_faults();
        double before = cpu_milliseconds(CLOCK_PROCESS_CPUTIME_ID);
        before += send_paced(connection, frame);
        if (!receiver.video()) return state.SkipWithError("no frame");
        // The time of other threads is counted once they sleep.
        std::this_thread::sleep_for(frame_time);
        ours.push_back(cpu_milliseconds(CLOCK_PROCESS_CPUTIME_ID) - before);
        faults.push_back(page_faults() - faults_before);

        before = cpu_milliseconds(CLOCK_THREAD_CPUTIME_ID);
        KvxDecompressFirstField(decoder.get(), {{picture.data(), row_bytes}, {}}, frame.payload);
        bare.push_back(cpu_milliseconds(CLOCK_THREAD_CPUTIME_ID) - before);
        ratios.push_back(ours.back() / bare.back());
    }
    state.counters["decode_ms"] = percentile(bare, 0.5);
    state.counters["receiver_ms"] = percentile(ours, 0.5);
    state.counters["cost_ratio"] = percentile(ratios, 0.5);
    state.counters["page_faults_a_frame"] = percentile(faults, 0.5);
    state.counters["kilobytes_a_frame"] = static_cast<double>(frames.front().payload.size()) / 1000;
}
BENCHMARK(receiver_against_bare_decode)->Iterations(240)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vellumcore::ZEM::bench
