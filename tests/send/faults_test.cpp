// Bad records, peers that stall or flood, and callers that reuse their memory as early as they may.

#include <functional>
#include <future>

#include "core/fourcc.h"
#include "core/limits.h"
#include "send/fixture.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::chrono_literals;

constexpr peer_options small_window{.receive_buffer = 4096};

TEST_F(sending, null_handles_and_records_do_nothing) {
    ZEMlib_metadata_frame text{1, 1, nullptr};
    ZEMlib_tally tally{true, true};
    EXPECT_EQ(ZEMlib_send_create(nullptr), nullptr);
    EXPECT_EQ(ZEMlib_routing_create(nullptr), nullptr);
    EXPECT_FALSE(ZEMlib_routing_clear(nullptr));
    ZEMlib_routing_destroy(nullptr);
    for (ZEMlib_send_handle handle : {sender, ZEMlib_send_handle()}) {
        ZEMlib_send_send_video(handle, nullptr);
        ZEMlib_send_send_video_async_v2(handle, nullptr);
        ZEMlib_send_send_audio(handle, nullptr);
        ZEMlib_send_send_audio_v2(handle, nullptr);
        ZEMlib_util_send_send_audio_interleaved_16s(handle, nullptr);
        ZEMlib_send_set_failover(handle, nullptr);
        ZEMlib_send_clear_connection_metadata(handle);
        for (const auto call :
             {ZEMlib_send_send_metadata, ZEMlib_send_add_connection_metadata, ZEMlib_send_free_metadata}) {
            call(handle, nullptr);
            call(handle, &text);
        }
        EXPECT_EQ(ZEMlib_send_capture(handle, nullptr, ZEMlib_wait_forever), ZEMlib_frame_type_none);
        EXPECT_FALSE(ZEMlib_send_get_tally(handle, nullptr, ZEMlib_wait_forever));
    }
    EXPECT_EQ(ZEMlib_send_capture(nullptr, &text, ZEMlib_wait_forever), ZEMlib_frame_type_none);
    EXPECT_FALSE(ZEMlib_send_get_tally(nullptr, &tally, ZEMlib_wait_forever));
    EXPECT_EQ(ZEMlib_send_get_no_connections(nullptr, ZEMlib_wait_forever), 0);
    EXPECT_FALSE(text.length || tally.on_program);
}

TEST_F(sending, bad_pictures_are_ignored_and_still_complete) {
    using frame = ZEMlib_video_frame_v2;
    const std::pair<int32_t frame::*, std::vector<int32_t>> bad_values[] = {
        {&frame::width, {INT32_MIN, 0, 1, 16386, INT32_MAX}},
        {&frame::height, {-2, 0, 16386}},
        {&frame::frame_rate_num, {0, -1}},
        {&frame::frame_rate_den, {0, INT32_MIN}},
        {&frame::frame_format, {-1, 4}},
        {&frame::row_bytes, {0, 31, INT32_MIN, INT32_MAX}},
    };
    const auto peer = join();
    for (const uint32_t fourcc : {ZEMlib_fourcc_UYVY, ZEMlib_fourcc_UYVA, ZEMlib_fourcc_BGRA, ZEMlib_fourcc_RGBX}) {
        test_frame good(16, 8, fourcc);
        for (good.frame_format = 0; good.frame_format < 4; ++good.frame_format) {
            std::vector<frame> bad(2, good);
            bad[0].data = nullptr;
            bad[1].fourcc = 0;
            for (const auto& [field, values] : bad_values) {
                for (const int32_t value : values) bad.emplace_back(good).*field = value;
            }
            for (const frame& record : bad) {
                ZEMlib_send_send_video_async_v2(sender, &record);
                ZEMlib_send_send_video_v2(sender, &record);
            }
        }
    }
    drain(*peer);
    EXPECT_TRUE(peer->videos.empty());
}

TEST_F(sending, pictures_of_extreme_shape_and_rate_go_out) {
    const auto full = join(), preview = join({unpaced_versions, low_quality, all_streams});
    test_frame wide(16384, 2), tall(2, 16384, ZEMlib_fourcc_UYVA), line(4000, 1, ZEMlib_fourcc_BGRA), upside_down(2, 2);
    wide.frame_rate_num = INT32_MAX;
    tall.frame_rate_num = tall.frame_rate_den = INT32_MAX;
    line.frame_format = ZEMlib_frame_format_field_0;
    line.frame_rate_num = 1, line.frame_rate_den = INT32_MAX;
    upside_down.data += 4, upside_down.row_bytes = -4;
    for (const test_frame* frame : {&wide, &tall, &upside_down, &line}) {
        std::this_thread::sleep_for(30ms);  // Each is to have a preview.
        ZEMlib_send_send_video_v2(sender, frame);
        EXPECT_EQ(int32_t{full->next_video().header.width}, frame->width);
        EXPECT_EQ(int32_t{preview->next_video().header.width}, std::min(frame->width, 640));
    }
}

TEST_F(sending, audio_with_bad_counts_is_ignored_and_empty_audio_goes_out) {
    const auto peer = join();
    float sample = 1;
    const struct {
        int32_t rate, channels, samples;
        bool sent;
    } cases[] = {{0, 1, 1, false},
                 {-1, 1, 1, false},
                 {48000, 0, 1, true},
                 {48000, -1, -1, false},
                 {48000, 1, 0, true},
                 {48000, 65536, 65536, false},
                 // At this rate the most samples last 31 ms, little enough to be in flight to a receiver.
                 {INT32_MAX, 0, 1 << 26, true},
                 {INT32_MAX, 0, (1 << 26) + 1, false},
                 {48000, 0, INT32_MAX, false},
                 {48000, 1, INT32_MAX, false},
                 {48000, INT32_MAX, 0, false}};
    std::vector<byte_string> expected;
    for (const auto& [rate, channels, samples, sent] : cases) {
        const ZEMlib_audio_frame planar{rate, channels, samples, 0, &sample, 4};
        const ZEMlib_audio_interleaved_32f interleaved{rate, channels, samples, 0, &sample};
        ZEMlib_send_send_audio(sender, &planar);
        ZEMlib_util_send_send_audio_interleaved_32f(sender, &interleaved);
        if (!sent) continue;
        // Each channel still carries its peak, which is 0.
        const auto message =
            joined({record_bytes(zem_send::audio_header{make_fourcc("fowt"), samples, channels, rate, 0}),
                    byte_string(sizeof(float) * channels)});
        expected.insert(expected.end(), 2, message);
    }
    const ZEMlib_audio_frame no_planes{48000, 1, 1, 0, nullptr, 4};
    const ZEMlib_audio_interleaved_16s no_samples{48000, 1, 1, 0, 0, nullptr};
    ZEMlib_send_send_audio(sender, &no_planes);
    ZEMlib_util_send_send_audio_interleaved_16s(sender, &no_samples);
    drain(*peer);
    std::vector<byte_string> heard;
    for (const seen_audio& audio : peer->audios) heard.push_back(joined({record_bytes(audio.header), audio.payload}));
    EXPECT_EQ(heard, expected);
}

// The sanitizers see any later use of a frame that has been freed here.
TEST_F(sending, frames_go_in_order_and_are_not_touched_after_their_completion) {
    const uint32_t formats[] = {ZEMlib_fourcc_UYVY, ZEMlib_fourcc_BGRX, ZEMlib_fourcc_BGRA, ZEMlib_fourcc_UYVA,
                                ZEMlib_fourcc_RGBA};
    const auto peer = join();
    std::unique_ptr<test_frame> in_flight;
    for (int i = 0; i < 60; ++i) {
        auto frame = std::make_unique<test_frame>(700, 16, formats[i % 5]);
        std::ranges::fill(frame->pixels, i);
        frame->frame_format = i % 4;
        frame->frame_rate_num = 1000;
        frame->timecode = i * 10'000;
        const std::string metadata(100, 'x');
        frame->metadata = metadata.c_str();
        const bool synchronous = i % 3 == 0;
        (synchronous ? ZEMlib_send_send_video_v2 : ZEMlib_send_send_video_async_v2)(sender, frame.get());
        in_flight = synchronous ? nullptr : std::move(frame);
    }
    destroy();
    in_flight.reset();

    peer->read_to_end();
    EXPECT_GE(peer->videos.size(), 10U);
    EXPECT_TRUE(
        std::ranges::is_sorted(peer->videos, {}, [](const seen_video& video) { return video.header.timecode; }));
}

TEST_F(sending, a_stalled_receiver_is_cut_off_while_a_healthy_one_loses_nothing) {
    test_frame frame(320, 180);
    frame.frame_rate_num = 10;
    const test_audio audio(16, std::vector<float>(16 * 4800, 0.5F));
    const auto healthy = join();
    const auto stalled_video = join({unpaced_versions, R"(<zem_enabled_streams video="true"/>)"}, small_window);
    const auto stalled_audio = join({unpaced_versions, R"(<zem_enabled_streams audio="true"/>)"}, small_window);
    for (frame.timecode = 0; frame.timecode < 12; ++frame.timecode) {
        ZEMlib_send_send_video_v2(sender, &frame);
        ZEMlib_send_send_audio_v2(sender, &audio);
        EXPECT_EQ(int64_t{healthy->next_video().header.timecode}, frame.timecode);
        EXPECT_EQ(int32_t{healthy->next_audio().header.samples}, 4800);
    }
    EXPECT_TRUE(connections_become(1));
    drain(*healthy);
}

TEST_F(sending, a_peer_that_floods_or_breaks_the_framing_is_disconnected) {
    LINUX_ONLY("every small send is a round trip to Wine's server, which makes the flood last for minutes");
    const std::string toggles = "<zem_tally on_program=\"1\"/>\n<zem_tally on_program=\"0\"/>\n";
    const byte_string huge_header = record_bytes(zem_send::msg_header{1, zem_send::type_text, 8, UINT32_MAX});
    const std::vector<byte_string> floods{byte_string(65536, '<'), joined({bytes_of(toggles)}), huge_header};
    for (const byte_string& flood : floods) {
        const scripted_peer peer(small_window);
        size_t sent = 0;
        while (sent < 4 * limits::text_bytes && send_all(peer.socket(), flood)) sent += flood.size();
        EXPECT_LT(sent, 4 * limits::text_bytes);
        EXPECT_TRUE(connections_become(0));
    }
    join();
}

TEST_F(sending, destroy_does_not_wait_for_a_deaf_peer_or_a_stalled_bridge) {
    const auto service = platform::tcp_socket::listen({platform::loopback_address, 6677});
    const auto deaf = join({newest_versions, all_streams}, small_window);
    // Each of these is more than the service's socket holds, and so takes a whole time-out.
    const auto command = make_text_frame("<rosstalk command=\"" + std::string(8 << 20, 'x') + "\"/>", 0);
    for (int i = 0; i < 4; ++i) send_all(deaf->socket(), command->bytes());
    await_handling(*deaf);

    const test_frame frame(640, 360);
    for (int i = 0; i < 6; ++i) ZEMlib_send_send_video_async_v2(sender, &frame);
    auto destroyed = std::async(std::launch::async, [this] { destroy(); });
    EXPECT_EQ(destroyed.wait_for(20s), std::future_status::ready);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
