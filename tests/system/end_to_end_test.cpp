// From a sender to receivers and back, all through the C interface.

#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <list>

#include "core/wall_clock.h"
#include "support/application.h"

namespace Vellumcore::ZEM::test {
namespace {

// Pictures, sound, texts and tally go from a sender to receivers of the same process, and the
// tests compare what arrives with what was sent. The fixture holds one sender and the source under
// which it was found, and the tests open their receivers on that source. For pictures, a viewer
// joins a receiver to the rules for what it should deliver: it takes frames in order, so a frame
// left unread would shift the comparisons after it. The later tests are about lifetimes, with
// receivers destroyed while captures wait, routes change or tallies are sent.
constexpr uint32_t uyvy = ZEMlib_fourcc_UYVY, uyva = ZEMlib_fourcc_UYVA, bgra = ZEMlib_fourcc_BGRA,
                   bgrx = ZEMlib_fourcc_BGRX, rgba = ZEMlib_fourcc_RGBA, rgbx = ZEMlib_fourcc_RGBX;

// Half a frame in units of 100 ns: 1001/30000 s is about 333,667 of them, and half of that, cut to
// a whole number, is 166,833. It is what the second field's timecode lies after the first's.
constexpr int64_t field_time = 166'833;  // At 30000/1001 frames a second.

class end_to_end : public testing::Test {
protected:
    // Paced, as a live source is: pictures sent back to back would be smoothed away on a busy machine, where the
    // completions of those before come late.
    app_sender sender = make_sender("camera", true);
    // Must stay below sender: members are initialised in the order of declaration, and the search
    // needs the sender to exist.
    const found_source source = find_source("camera");
};

// The format a receiver asks for, and the pixel format it should then deliver for cards without
// and with an alpha channel.
struct colour_case {
    uint32_t colour_format;
    uint32_t without_alpha;
    uint32_t with_alpha;
};

// A BGRA card, for example, should arrive as BGRA under 0, as RGBA under 2 and as UYVA under 100.
// Under 77 both columns are UYVY, so the alpha is dropped.
constexpr colour_case colour_cases[] = {{0, bgrx, bgra}, {1, uyvy, bgra},   {2, rgbx, rgba},
                                        {3, uyvy, rgba}, {100, uyvy, uyva}, {77, uyvy, uyvy}};

// A receiver, and what it should make of each card.
struct viewer {
    // Blending is expected exactly when the receiver is not asked to keep interlaced pictures.
    viewer(const found_source& source, const colour_case& colours, bool keep_interlaced)
        : colours(colours),
          blends(!keep_interlaced),
          receiver({source.name, source.address, colours.colour_format, ZEMlib_bandwidth_full, keep_interlaced}) {}

    // The card went out with this timecode. Unless it is progressive, it travelled as two fields.
    void expect(const test_card& sent, int64_t timecode) const {
        SCOPED_TRACE(testing::Message() << "colour format " << colours.colour_format << (blends ? ", blended" : ""));
        const bool has_alpha = sent.fourcc == uyva || sent.fourcc == bgra || sent.fourcc == rgba;
        const bool is_field = sent.frame_format != ZEMlib_frame_format_progressive;
        // Clearing the lowest bit rounds odd sizes down to even ones, so a card of 37 x 23 is
        // expected as 36 x 22.
        test_card card{sent.width & ~1, sent.height & ~1, has_alpha ? colours.with_alpha : colours.without_alpha,
                       is_field ? ZEMlib_frame_format_field_0 : ZEMlib_frame_format_progressive};
        // This format hands over the two fields one by one, each a frame of its own without
        // metadata, although the sender attached some. The second is due half a frame after the
        // first. A progressive card gives one frame only.
        if (colours.colour_format == ZEMlib_colour_format_UYVY_UYVA) {
            expect_frame(card, timecode, nullptr);
            card.frame_format = ZEMlib_frame_format_field_1;
            if (is_field) expect_frame(card, timecode + field_time, nullptr);
            return;
        }
        // The other formats deliver one frame for both fields, marked as interleaved even when
        // blended. It bears the timecode and the metadata of the first field.
        if (is_field) card.frame_format = ZEMlib_frame_format_interleaved;
        card.blended = blends && is_field;
        expect_frame(card, timecode, "<shot/>");
    }

    // Takes the next picture from the receiver, so calls must follow the order of delivery. The
    // fatal check of sizes, format and data pointer comes first because distance_to then reads the
    // pixels by them.
    void expect_frame(const test_card& card, int64_t timecode, const char* metadata) const {
        const captured_video frame = receiver.video();
        ASSERT_THAT(static_cast<const ZEMlib_video_frame_v2&>(frame),
                    testing::FieldsAre(card.width, card.rows(), card.fourcc, 30000, 1001, 1.25F, card.frame_format,
                                       timecode, testing::NotNull(), card.row_bytes(), testing::_, testing::_));
        EXPECT_LE(card.distance_to(frame.data), card_tolerance);
        EXPECT_STREQ(frame.metadata, metadata);
        // Timestamps count units of 100 ns, hence 10,000 to the millisecond.
        EXPECT_LT(std::abs(frame.timestamp - wall_clock_now()), int64_t{patience_ms} * 10'000);
    }

    colour_case colours;
    bool blends;
    app_receiver receiver;
};

// Twelve viewers, six colour cases with and without interlacing kept, each check 36 cards: six
// inputs, three frame formats and two sizes.
TEST_F(end_to_end, every_input_and_frame_format_arrives_in_every_colour_format) {
    // Each receiver gets this picture when its hold is over, and then misses none.
    send_card(sender, {16, 16, uyvy});
    // A list builds each viewer in place and never moves it, which a vector would have to be able
    // to do when it grows.
    std::list<viewer> viewers;
    for (const colour_case& colours : colour_cases) {
        for (const bool keep_interlaced : {true, false}) viewers.emplace_back(source, colours, keep_interlaced);
    }
    // Takes the first picture out of each receiver. Left there, it would be compared with the
    // first card of the loop.
    for (const viewer& one : viewers) ASSERT_TRUE(one.receiver.video());

    int64_t timecode = 0;
    for (const uint32_t input : {uyvy, uyva, bgra, bgrx, rgba, rgbx}) {
        for (const int32_t frame_format :
             {ZEMlib_frame_format_progressive, ZEMlib_frame_format_interleaved, ZEMlib_frame_format_field_0}) {
            for (const auto& [width, height] : {std::pair{64, 32}, {37, 23}}) {
                SCOPED_TRACE(testing::Message() << std::string(reinterpret_cast<const char*>(&input), 4) << " " << width
                                                << " x " << height << ", frame format " << frame_format);
                const test_card card{width, height, input, frame_format};
                // The step of 10 gives each card a timecode of its own, so a stale picture cannot
                // pass for the new one. The first card has 10, and its second field, if sent
                // apart, 166,843.
                send_card(sender, card, timecode += 10, "<shot/>");
                // An interleaved card holds both fields in one picture, but a first field needs
                // its partner sent after it. The partner's different text shows whose metadata a
                // joined frame bears.
                if (frame_format == ZEMlib_frame_format_field_0) {
                    send_card(sender, {width, height, input, ZEMlib_frame_format_field_1}, timecode + field_time,
                              "<other/>");
                }
                // A fatal failure inside a helper only returns from that helper. This macro ends
                // the test too, before viewers that are out of step report one mismatch after
                // another.
                for (const viewer& one : viewers) ASSERT_NO_FATAL_FAILURE(one.expect(card, timecode));
            }
        }
    }
}

TEST_F(end_to_end, a_large_picture_arrives_whole_or_as_its_preview) {
    std::vector<uint8_t> pixels(2560 * 1440 * 2);
    // A smooth wave along each row of 5120 bytes, drifting slowly from row to row. Values stay
    // between 68 and 188, clear of both ends of the byte range.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(128 + 60 * std::sin(i % 5120 * 0.01 + i * 1e-6));
    const ZEMlib_video_frame frame{2560, 1440, uyvy, 30, 1, 0, ZEMlib_frame_format_progressive, 1, pixels.data(), 5120};
    ZEMlib_send_send_video(sender.get(), &frame);

    // Both receivers are opened after the only send, so the picture must also reach those that
    // connect late.
    const app_receiver full({source.name, source.address});
    const app_receiver preview({.name = source.name, .address = source.address, .bandwidth = ZEMlib_bandwidth_preview});
    const captured_video whole = full.video();
    // Fatal, because the comparison below reads as many bytes as were sent, whatever size arrived.
    ASSERT_EQ(whole.width * whole.height, 2560 * 1440);
    EXPECT_TRUE(
        std::equal(pixels.begin(), pixels.end(), whole.data, [](int a, int b) { return std::abs(a - b) < 20; }));
    const captured_video small = preview.video();
    EXPECT_EQ(small.width, 640);
    EXPECT_EQ(small.height, 360);
}

// The greeting is registered before the receiver exists, so it must be the first text that
// arrives, ahead of the tally echo.
TEST_F(end_to_end, audio_and_metadata_arrive_and_tally_and_metadata_come_back) {
    const auto greeting = text_frame("<greeting/>", 3);
    ZEMlib_send_add_connection_metadata(sender.get(), &greeting);
    const app_receiver receiver(
        {.name = source.name, .address = source.address, .bandwidth = ZEMlib_bandwidth_audio_only});
    const captured_text first = receiver.text();
    EXPECT_STREQ(first.data, "<greeting/>");
    // Eleven characters and the terminating null.
    EXPECT_EQ(first.length, 12);
    EXPECT_EQ(first.timecode, 3);

    // Once the echo is back, the sender has also read which streams are wanted.
    const ZEMlib_tally on_preview{false, true};
    ZEMlib_recv_set_tally(receiver, &on_preview);
    EXPECT_STREQ(receiver.text().data, R"(<zem_tally_echo on_program="false" on_preview="true"/>)");
    ZEMlib_tally tally{};
    EXPECT_TRUE(ZEMlib_send_get_tally(sender.get(), &tally, patience_ms));
    EXPECT_THAT(tally, testing::FieldsAre(false, true));

    // A quiet, a silent and a very loud channel, stored one after another: channel 1 starts at
    // index 9601.
    constexpr int samples = 9601;
    constexpr float peaks[] = {0.001F, 0, 12};
    std::vector<float> planes;
    for (const float peak : peaks) {
        for (int i = 0; i < samples; ++i) planes.push_back(peak * std::sin(0.05F * i));
    }
    const ZEMlib_audio_frame_v2 sent{96000, 3, samples, 4, planes.data(), 4 * samples, "<mix/>", 0};
    ZEMlib_send_send_audio_v2(sender.get(), &sent);
    const captured_audio audio = receiver.audio();
    ASSERT_THAT(static_cast<const ZEMlib_audio_frame_v2&>(audio),
                testing::FieldsAre(96000, 3, samples, 4, testing::NotNull(), 4 * samples, testing::StrEq("<mix/>"),
                                   testing::Le(wall_clock_now())));
    // Dividing the index by the sample count gives the channel, whose peak scales the tolerance:
    // 0.0004 for the loud one, and 0 for the silent one, which must come back as exact zeros.
    for (size_t i = 0; i < planes.size(); ++i) ASSERT_NEAR(audio.data[i], planes[i], peaks[i / samples] / 30000) << i;
    // Frames without samples or without channels must still arrive, with their header intact and a
    // data pointer that is not null.
    for (const auto& [channels, count] : {std::pair{3, 0}, {0, samples}}) {
        const ZEMlib_audio_frame_v2 empty{96000, channels, count, 6, planes.data(), 4 * count, nullptr, 0};
        ZEMlib_send_send_audio_v2(sender.get(), &empty);
        EXPECT_THAT(static_cast<const ZEMlib_audio_frame_v2&>(receiver.audio()),
                    testing::FieldsAre(96000, channels, count, 6, testing::NotNull(), 4 * count, nullptr, testing::_));
    }

    const auto answer = text_frame("<answer/>", 5);
    EXPECT_TRUE(ZEMlib_recv_send_metadata(receiver, &answer));
    ZEMlib_metadata_frame heard{};
    ASSERT_EQ(ZEMlib_send_capture(sender.get(), &heard, patience_ms), ZEMlib_frame_type_metadata);
    // Here the length is that of the nine characters alone, unlike the greeting's.
    EXPECT_THAT(heard, testing::FieldsAre(9, 5, testing::StrEq("<answer/>")));
    // Frees the text, so it must come after the check that reads it.
    ZEMlib_send_free_metadata(sender.get(), &heard);
}

TEST_F(end_to_end, receivers_come_and_go_and_each_gets_audio) {
    for (int round = 0; round < 60; ++round) {
        const app_receiver receiver({source.name, source.address});
        // Sound sent before the connection is made may not reach the receiver, so each try sends
        // some again.
        ASSERT_TRUE(eventually([&] {
            send_silence(sender);
            return static_cast<bool>(receiver.audio(1));
        })) << round;
    }
    // By now each round's receiver has been destroyed, and the sender must have let go of all the
    // connections.
    EXPECT_TRUE(eventually([&] { return ZEMlib_send_get_no_connections(sender.get(), 0) == 0; }));
}

TEST_F(end_to_end, destroy_ends_the_captures_that_wait) {
    for (int round = 0; round < 20; ++round) {
        app_receiver receiver({source.name, source.address});
        // The threads get a copy of the handle, so they never touch the receiver object while
        // destroy works on it.
        const ZEMlib_recv_handle handle = receiver;
        const auto capture = [handle] {
            ZEMlib_audio_frame audio;
            EXPECT_EQ(ZEMlib_recv_capture(handle, nullptr, &audio, nullptr, ZEMlib_wait_forever),
                      ZEMlib_frame_type_none);
        };
        // Both threads are joined at the end of the round, so a capture that destroy failed to end
        // would hang the test here.
        const std::jthread one(capture), other(capture);
        // Even rounds skip the wait and destroy at once; odd rounds destroy a receiver that is
        // connected.
        EXPECT_TRUE(round % 2 == 0 || receiver.becomes_connected());
        receiver.destroy();
    }
}

TEST_F(end_to_end, destroy_is_safe_while_routes_change_and_texts_are_sent) {
    const app_sender second = make_sender("second");
    const app_router router = make_router("router");
    // Two live senders, a name with no address, and an empty source.
    const found_source targets[] = {source, find_source("second"), {"nobody (nothing)", ""}, {}};
    const found_source routed = find_source("router");
    std::atomic<int> rounds_begun = 0, rounds_heard = 0;
    // Declared after all that it uses, so it is stopped and joined before any of that is
    // destroyed, also when an assertion ends the test early.
    const std::jthread switching([&](const std::stop_token& stop) {
        for (size_t turn = 0; !stop.stop_requested(); ++turn) {
            const ZEMlib_source target = targets[turn % std::size(targets)].record();
            ZEMlib_routing_change(router.get(), &target);
            // A new route delivers only once its own connection is made, which on a slow system takes longer than
            // these few milliseconds. So the longest stay on a sender lasts until the receiver that waits has heard it.
            const bool holds = turn % std::size(targets) < 2 && turn % 7 == 6;
            // The count is read once, so rounds that begin during the stay do not prolong it.
            // Turns 13 and 20 are the first that hold, on the second sender and on the camera.
            // With 0 the wait never applies.
            const int awaited = holds ? rounds_begun.load() : 0;
            for (size_t i = 0; i < turn % 7 || (rounds_heard < awaited && !stop.stop_requested()); ++i) {
                send_silence(sender);
                send_silence(second);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
    for (int round = 0; round < 30; ++round) {
        const app_receiver receiver({routed.name, routed.address});
        // Counted once the receiver exists, and counted as heard only after sound has come, so the
        // two differ by one just while a receiver waits.
        ++rounds_begun;
        ASSERT_TRUE(eventually([&] {
            const ZEMlib_tally tally{round % 2 == 0, true};
            ZEMlib_recv_set_tally(receiver, &tally);
            return static_cast<bool>(receiver.audio(1));
        })) << round;
        ++rounds_heard;
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
