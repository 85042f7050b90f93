// Video messages that our own sender never makes: older versions, other kinds, odd sizes, stray and damaged fields.

#include <gtest/gtest.h>

#include "recv/field_mode.h"
#include "support/application.h"
#include "support/delivery_chain.h"
#include "support/sender_messages.h"

namespace Vellumcore::ZEM::test {
namespace {

constexpr uint32_t uyvy = ZEMlib_fourcc_UYVY, uyva = ZEMlib_fourcc_UYVA;

captured_video deliver(delivery_chain& chain, const scripted_video& message) {
    EXPECT_TRUE(chain.reader.feed(message.bytes()));
    captured_video frame;
    chain.queues.capture(&frame, nullptr, nullptr, 0);
    return frame;
}

scripted_video field(int index, int64_t timecode, int width = 48) {
    return coded_card({width, 32, uyvy, ZEMlib_frame_format_field_0 + index}, timecode);
}

testing::AssertionResult shows(const captured_video& frame, const test_card& card) {
    if (!frame || frame.fourcc != card.fourcc || frame.width != card.width || frame.height != card.rows()) {
        return testing::AssertionFailure() << "no frame, or one of another format";
    }
    const int distance = card.distance_to(frame.data);
    return testing::AssertionResult(distance <= card_tolerance) << "it differs by " << distance;
}

TEST(received_video, one_connection_follows_every_change_of_kind_size_and_version) {
    delivery_chain chain(ZEMlib_colour_format_UYVY_UYVA);
    const std::pair<uint32_t, uint32_t> kinds[] = {{make_fourcc("KVX0"), uyvy}, {make_fourcc("KVX1"), uyvy},
                                                   {make_fourcc("kvx2"), uyvy}, {make_fourcc("KVX3"), uyva},
                                                   {make_fourcc("KVX4"), uyvy}, {make_fourcc("kvx7"), uyva},
                                                   {make_fourcc("KVX9"), uyvy}, {make_fourcc("ZEM7"), uyva}};
    for (const auto& [kind, delivered] : kinds) {
        for (const int width : {48, 34}) {
            for (const uint16_t version : {3, 2, 1}) {
                // The oldest senders code a progressive picture as two fields.
                const test_card card{width, 32, uyva,
                                     version == 1 ? ZEMlib_frame_format_interleaved : ZEMlib_frame_format_progressive};
                scripted_video message = card_encoder(card, kind).code(card);
                message.header.field_mode = width == 48 ? 0 : 99;
                message.version = version;
                message.timestamp = 5;
                const captured_video frame = deliver(chain, message);
                EXPECT_TRUE(shows(frame, {width, 32, delivered})) << std::hex << kind << " version " << version;
                EXPECT_EQ(frame.frame_format, ZEMlib_frame_format_progressive);
                EXPECT_EQ(frame.timestamp, version == 3 ? 5 : ZEMlib_timestamp_none);
            }
        }
    }
}

TEST(received_video, a_difference_stream_builds_on_its_earlier_pictures) {
    delivery_chain chain(ZEMlib_colour_format_UYVY_BGRA);
    test_card card{48, 32, uyvy};
    card_encoder encoder(card, make_fourcc("ZEM2"));
    for (int i = 0; i < 4; ++i) {
        card.blended = i % 2 == 1;
        const scripted_video message = encoder.code(card);
        EXPECT_EQ(KvxFrameHeader::read(message.payload.data()).difference, i > 0);
        EXPECT_TRUE(shows(deliver(chain, message), card)) << i;
    }
}

TEST(received_video, a_second_field_needs_its_own_sound_first_field) {
    delivery_chain chain(ZEMlib_colour_format_UYVY_BGRA);
    const auto damaged = [](scripted_video message) {
        message.payload.resize(message.payload.size() / 2);
        return message;
    };
    const std::vector<scripted_video> never_a_frame[] = {
        {field(1, 0)},
        {field(0, 0, 32), field(1, 0)},
        {damaged(field(0, 0)), field(1, 0)},
        {field(0, 0), damaged(field(1, 0)), field(1, 0)},
        {field(0, 0), damaged(coded_card({48, 32, uyvy})), field(1, 0)},
    };
    for (const auto& messages : never_a_frame) {
        for (const scripted_video& message : messages)
            EXPECT_FALSE(deliver(chain, message)) << &messages - never_a_frame;
    }

    scripted_video first = field(0, 2), second = field(1, 3);
    first.metadata = "<first/>";
    second.metadata = "<second/>";
    KvxWriteByteCount(&second.payload[1], 12345);
    EXPECT_FALSE(deliver(chain, field(0, 1)));
    EXPECT_FALSE(deliver(chain, first));
    const captured_video frame = deliver(chain, second);
    EXPECT_TRUE(shows(frame, {48, 32, uyvy}));
    EXPECT_EQ(frame.timecode, 2);
    EXPECT_STREQ(frame.metadata, "<first/>");
    EXPECT_FALSE(deliver(chain, second));
}

TEST(received_video, what_the_codec_leaves_unwritten_is_black_and_transparent) {
    delivery_chain chain(ZEMlib_colour_format_UYVY_UYVA);
    // Coded as 32 x 32, and said to have one more line and a right-edge column that never comes.
    scripted_video message = coded_card({32, 32, uyva, ZEMlib_frame_format_interleaved});
    message.header.width = 37;
    message.header.height = 33;
    const captured_video frame = deliver(chain, message);
    ASSERT_TRUE(frame);
    for (int y = 0; y < 33; ++y) {
        for (int x = 0; x < 37; ++x) {
            const int at = y * 37 + x;
            const bool is_clear =
                frame.data[2 * at] == 128 && frame.data[2 * at + 1] == 16 && frame.data[2 * 37 * 33 + at] == 0;
            ASSERT_EQ(is_clear, x >= 32 || y == 32) << x << ", " << y;
        }
    }
}

TEST(received_video, a_picture_is_plausible_only_if_its_payload_could_hold_it) {
    const auto is_plausible = [](const char(&fourcc)[5], int width, int height, int mode, uint32_t bytes) {
        return Receive::is_plausible_picture({.payload_size = bytes,
                                              .fourcc = make_fourcc(fourcc),
                                              .width = width,
                                              .height = height,
                                              .frame_format = mode});
    };
    // A flat picture is the shortest that the encoder makes.
    const KvxFormatHeader format{.width = 640, .height = 480, .bit_count = 16, .compression = uyvy};
    const KvxEncoderHandle encoder(KvxEncoderCreateProgressive(format, make_fourcc("KVX0"), 60));
    byte_string grey(640 * 480 * 2, 128), out(KvxMaxFrameBytes(encoder.get()));
    const auto flat = static_cast<uint32_t>(KvxCompressProgressive(encoder.get(), out, {{grey.data(), 1280}, {}}));
    EXPECT_TRUE(is_plausible("KVX0", 640, 480, 0, flat));
    EXPECT_FALSE(is_plausible("KVX0", 640, 480, 0, flat / 2));

    EXPECT_TRUE(is_plausible("ZEM2", 16, 16384, 0, 1 << 20));
    EXPECT_FALSE(is_plausible("KVX2", 16, 8193, Receive::first_field, 1 << 20));
    EXPECT_FALSE(is_plausible("KVX2", 16, INT32_MIN + 8, Receive::first_field, 1 << 20));
    EXPECT_FALSE(is_plausible("KVX2", -16, -16, 0, 1 << 20));
    EXPECT_FALSE(is_plausible("KVX2", 2, 2, Receive::second_field, 3));
    EXPECT_FALSE(is_plausible("KVXB", 16, 16, 0, 1 << 20));
    EXPECT_FALSE(is_plausible("ZEMD", 16, 16, 0, 1 << 20));
}

TEST(received_video, decodes_into_each_layout_that_callbacks_may_ask_for) {
    const test_card card{32, 16, uyva};
    scripted_video message = coded_card(card);
    const recv_video_info info{.fourcc = message.header.fourcc, .width = 32, .height = 16};
    const byte_string yuv = card.pixels();
    const int cb = yuv[0], y = yuv[1], cr = yuv[2], alpha = yuv[32 * 16 * 2];
    const byte_string bgra = test_card{32, 16, ZEMlib_fourcc_BGRA}.pixels();
    const std::pair<uint32_t, std::vector<int>> first_bytes[] = {
        {make_fourcc("YUY2"), {y, cb, y, cr}},
        {make_fourcc("VYUY"), {y, cb, y, cr}},
        {make_fourcc("AYUV"), {alpha, y, cb, cr}},
        {make_fourcc("BGRA"), {bgra[0], bgra[1], bgra[2], alpha}},
        {make_fourcc("RGB "), {bgra[0], bgra[1], bgra[2], bgra[4]}},
    };
    Receive::video_decoder decoder;
    byte_string out(32 * 16 * 4);
    for (const auto& [layout, expected] : first_bytes) {
        ASSERT_TRUE(decoder.decode_video_payload(3, info, message.payload, {out.data(), layout, 128}));
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(out[i], expected[i], card_tolerance) << std::hex << layout;
    }
    EXPECT_FALSE(decoder.decode_video_payload(3, info, message.payload, {out.data(), make_fourcc("NV12"), 128}));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
