// Pictures and audio, from the C interface to the bytes that a bare TCP peer reads.

#include <algorithm>
#include <functional>

#include "codec/front/kvx.h"
#include "convert/pixels.h"
#include "core/fourcc.h"
#include "core/wall_clock.h"
#include "send/fixture.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// The size, the field mode and the stream.
std::vector<int64_t> form_of(const seen_video& video) {
    return {video.header.width, video.header.height, video.header.field_mode, video.header.stream};
}

// What a new encoder makes of a picture: whole if it is progressive, else by `code`.
byte_string coded(const KvxSourcePicture& picture, int32_t width, int32_t frame_height,
                  const std::function<size_t(KvxContext*, std::span<uint8_t>, const KvxSourcePicture&)>& code = {}) {
    const bool has_alpha = picture.second.data != nullptr;
    const KvxFormatHeader format{.width = width,
                                 .height = frame_height,
                                 .bit_count = static_cast<uint16_t>(has_alpha ? 32 : 16),
                                 .compression = ZEMlib_fourcc_UYVY};
    const auto create = code ? KvxEncoderCreateInterlaced : KvxEncoderCreateProgressive;
    const KvxEncoderHandle encoder(create(format, has_alpha ? make_fourcc("KVX7") : make_fourcc("KVX2"), 98));
    byte_string out(KvxMaxFrameBytes(encoder.get()));
    out.resize(code ? code(encoder.get(), out, picture) : KvxCompressProgressive(encoder.get(), out, picture));
    return out;
}

auto as_field(int index) {
    return [index](KvxContext* encoder, std::span<uint8_t> out, const KvxSourcePicture& picture) {
        return KvxCompressField(encoder, out, picture, index);
    };
}

// The planes of a UYVY or UYVA frame.
KvxSourcePicture planes_of(const test_frame& frame) {
    const uint8_t* alpha = frame.fourcc == ZEMlib_fourcc_UYVA ? frame.data + frame.row_bytes * frame.height : nullptr;
    return {{frame.data, frame.row_bytes}, {alpha, frame.row_bytes / 2}};
}

TEST_F(sending, a_picture_carries_its_description_and_each_receivers_own_fields) {
    const auto full = join({unpaced_versions, all_streams, R"(<zem_video quality="high" quality_timestamp="77"/>)"});
    const auto preview = join({unpaced_versions, low_quality, all_streams});
    test_frame frame(1281, 73);
    frame.frame_rate_num = 30000, frame.frame_rate_den = 1001, frame.timecode = -5, frame.metadata = "<shot/>";
    const int64_t before = wall_clock_now();
    ZEMlib_send_send_video_v2(sender, &frame);

    const seen_video video = full->next_video();
    EXPECT_EQ(video.version, 3);
    EXPECT_EQ(record_bytes(video.header),
              record_bytes(zem_send::video_header{make_fourcc("KVX2"), 1280, 72, 30000, 1001, 1.5F, 0, 1, 77, -5}));
    EXPECT_THAT(video.timestamp, testing::AllOf(testing::Ge(before), testing::Le(wall_clock_now())));
    EXPECT_EQ(video.metadata, "<shot/>");
    EXPECT_EQ(video.payload, coded(planes_of(frame), 1280, 72));
    EXPECT_EQ(full->frames().back().header_size, 57U + 7);

    const seen_video small = preview->next_video();
    EXPECT_THAT(form_of(small), ElementsAre(640, 36, 0, 0));
    EXPECT_EQ(small.metadata, "<shot/>");
}

TEST_F(sending, every_rgb_format_is_converted_and_loses_alpha_that_is_opaque) {
    const struct {
        decltype(&bgra_to_uyva) convert;
        uint32_t fourcc;
        bool opaque;
        bool sends_alpha;
    } cases[] = {
        {bgra_to_uyva, ZEMlib_fourcc_BGRA, false, true},  {bgra_to_uyva, ZEMlib_fourcc_BGRA, true, false},
        {rgba_to_uyva, ZEMlib_fourcc_RGBA, false, true},  {rgba_to_uyva, ZEMlib_fourcc_RGBA, true, false},
        {bgra_to_uyva, ZEMlib_fourcc_BGRX, false, false}, {rgba_to_uyva, ZEMlib_fourcc_RGBX, false, false},
    };
    const auto peer = join();
    int32_t width = 34;
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        // On a busy machine the completions of the pictures before may still be on their way, and would have this one
        // smoothed away. Smoothing starts afresh when video is turned off, and once it is on again the peer may first
        // be offered the picture before.
        peer->say(R"(<zem_enabled_streams video="false"/>)");
        peer->say(all_streams);
        await_handling(*peer);
        width += 2;  // A new size gets a new encoder, whose output is known.
        test_frame frame(width + 1, 19, c.fourcc), expected(width, 18, ZEMlib_fourcc_UYVA);
        for (size_t i = 3; c.opaque && i < frame.pixels.size(); i += 4) frame.pixels[i] = 255;
        c.convert(frame.data, frame.row_bytes, expected.data, 2 * width, expected.data + 2 * width * 18, width, width,
                  18, nullptr);
        if (!c.sends_alpha) expected.fourcc = ZEMlib_fourcc_UYVY;

        ZEMlib_send_send_video_async_v2(sender, &frame);
        seen_video video = peer->next_video();
        if (video.header.width != width) video = peer->next_video();
        EXPECT_EQ(video.payload, coded(planes_of(expected), width, 18));
    }
}

TEST_F(sending, an_opaque_bgra_field_keeps_the_alpha_of_the_fields_before_it) {
    const auto peer = join();
    test_frame frame(32, 8, ZEMlib_fourcc_BGRA);
    for (const auto& [format, fourcc] : {std::pair{ZEMlib_frame_format_field_0, make_fourcc("KVX7")},
                                         std::pair{ZEMlib_frame_format_field_1, make_fourcc("KVX7")},
                                         std::pair{ZEMlib_frame_format_progressive, make_fourcc("KVX2")}}) {
        frame.frame_format = format;
        ZEMlib_send_send_video_v2(sender, &frame);
        EXPECT_EQ(uint32_t{peer->next_video().header.fourcc}, fourcc);
        std::ranges::fill(frame.pixels, 255);
    }
}

// A receiver drops a second field whose alpha is not that of the first.
TEST_F(sending, an_interleaved_bgra_frame_with_alpha_in_one_field_codes_both_with_alpha) {
    const auto peer = join();
    test_frame frame(32, 8, ZEMlib_fourcc_BGRA);
    for (size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = i / frame.row_bytes % 2 == 0 ? 255 : 0;
    frame.frame_format = ZEMlib_frame_format_interleaved;
    ZEMlib_send_send_video_v2(sender, &frame);
    for (const int index : {0, 1}) {
        const seen_video field = peer->next_video();
        EXPECT_EQ(int32_t{field.header.field_mode}, 1 + index);
        EXPECT_EQ(uint32_t{field.header.fourcc}, make_fourcc("KVX7"));
    }
}

TEST_F(sending, alpha_is_found_behind_an_odd_height_and_behind_a_lone_second_field) {
    const auto peer = join();
    test_frame frame(48, 21, ZEMlib_fourcc_UYVA);
    ZEMlib_send_send_video_v2(sender, &frame);
    EXPECT_EQ(peer->next_video().payload, coded(planes_of(frame), 48, 20));

    frame.frame_format = ZEMlib_frame_format_field_1;
    ZEMlib_send_send_video_v2(sender, &frame);
    const seen_video field = peer->next_video();
    EXPECT_THAT(form_of(field), ElementsAre(48, 21, 2, 1));
    EXPECT_EQ(field.payload, coded(planes_of(frame), 48, 42, as_field(1)));
}

TEST_F(sending, an_interleaved_frame_goes_as_two_fields_and_previews_its_first) {
    const auto full = join(), preview = join({unpaced_versions, low_quality, all_streams});
    test_frame frame(720, 32, ZEMlib_fourcc_UYVA);
    // A flat picture leaves the quality where it starts, so the second field can be compared too.
    for (int y = 0; y < 32; ++y) std::fill_n(frame.data + y * frame.row_bytes, frame.row_bytes, y % 2 ? 60 : 180);
    frame.frame_format = ZEMlib_frame_format_interleaved;
    frame.frame_rate_num = 30000, frame.frame_rate_den = 1001, frame.timecode = 1000, frame.metadata = "<shot/>";
    ZEMlib_send_send_video_v2(sender, &frame);

    for (const int index : {0, 1}) {
        const seen_video field = full->next_video();
        EXPECT_THAT(form_of(field), ElementsAre(720, 16, 1 + index, 1));
        EXPECT_EQ(int64_t{field.header.timecode}, 1000 + index * 166'833);
        EXPECT_EQ(field.metadata, index == 0 ? "<shot/>" : "");
        EXPECT_EQ(field.payload, coded(planes_of(frame).field(index), 720, 32, as_field(index)));
    }
    drain(*preview);
    ASSERT_EQ(preview->videos.size(), 1U);
    EXPECT_THAT(form_of(preview->next_video()), ElementsAre(640, 16, 0, 0));
}

TEST_F(sending, paces_video_makes_up_timecodes_and_thins_out_the_preview) {
    create({"paced", nullptr, true, false});
    const auto full = join(), preview = join({unpaced_versions, low_quality, all_streams});
    const test_frame pixels(32, 16);
    const ZEMlib_video_frame frame{
        32,          16, ZEMlib_fourcc_UYVY, 100, 1, 0, ZEMlib_frame_format_progressive, ZEMlib_timecode_synthesise,
        pixels.data, 64};
    const auto before = std::chrono::steady_clock::now();
    std::vector<int64_t> steps;
    for (int64_t i = 0, last = 0; i < 31; ++i) {
        (i % 2 ? ZEMlib_send_send_video : ZEMlib_send_send_video_async)(sender, &frame);
        const int64_t timecode = full->next_video().header.timecode;
        steps.push_back(timecode - std::exchange(last, timecode));
    }
    const auto elapsed = std::chrono::steady_clock::now() - before;
    EXPECT_GE(elapsed, 299ms);
    // A busy machine may break the run now and then.
    EXPECT_GE(std::ranges::count(steps, 100'000), 10);

    drain(*preview);
    EXPECT_THAT(std::ssize(preview->videos), testing::AllOf(testing::Ge(2), testing::Le(elapsed / 25ms + 1)));
}

TEST_F(sending, only_a_receiver_that_takes_pieces_gets_them) {
    const auto whole = join(), pieces = join({newest_versions, all_streams});
    const test_frame frame(320, 180);
    ZEMlib_send_send_video_v2(sender, &frame);
    const seen_video video = whole->next_video();
    EXPECT_EQ(pieces->next_video().payload, video.payload);

    const size_t size = 12 + 57 + video.payload.size();
    const auto is_piece = [](const zem_send::msg_header& header) { return header.type == zem_send::type_chunk; };
    EXPECT_GT(size, 65536U);
    EXPECT_EQ(std::ranges::count_if(pieces->frames(), is_piece), static_cast<ptrdiff_t>((size + 32767) / 32768));
    EXPECT_EQ(std::ranges::count_if(whole->frames(), is_piece), 0);
}

TEST_F(sending, older_receivers_get_older_headers_and_the_oldest_puts_all_into_legacy_mode) {
    const auto newest = join(), older = join({R"(<zem_version video="2" audio="1" chunk="0"/>)", all_streams});
    test_frame frame(64, 32);
    test_audio audio(1, {0.5F});
    frame.metadata = audio.metadata = "<cut/>";
    const auto last_frame = [](const scripted_peer& peer) {
        return std::pair<int, size_t>(int{peer.frames().back().version}, size_t{peer.frames().back().header_size});
    };

    ZEMlib_send_send_video_v2(sender, &frame);
    EXPECT_EQ(older->next_video().payload, newest->next_video().payload);
    EXPECT_THAT(last_frame(*older), testing::Pair(0x8002, 48));
    ZEMlib_send_send_audio_v2(sender, &audio);
    EXPECT_EQ(older->next_audio().payload, newest->next_audio().payload);
    EXPECT_THAT(last_frame(*older), testing::Pair(0x8001, 24));
    EXPECT_THAT(last_frame(*newest), testing::Pair(0x8002, 33 + 6));

    // It announces nothing, and begins with an element that is not even the protocol's.
    auto oldest = join({});
    ZEMlib_send_send_video_v2(sender, &frame);
    const byte_string legacy = coded(planes_of(frame), 64, 32, KvxCompressInterlaced);
    EXPECT_EQ(newest->next_video().payload, legacy);
    EXPECT_THAT(last_frame(*newest), testing::Pair(0x8001, 48));
    oldest->say(all_streams);
    EXPECT_EQ(oldest->next_video().payload, legacy);

    oldest.reset();
    ASSERT_TRUE(connections_become(2));
    ZEMlib_send_send_video_v2(sender, &frame);
    EXPECT_EQ(newest->next_video().version, 3);
}

TEST_F(sending, a_late_receiver_gets_the_latest_picture_once_after_its_hold) {
    test_frame frame(32, 16);
    for (frame.timecode = 1; frame.timecode <= 2; ++frame.timecode) ZEMlib_send_send_video_v2(sender, &frame);
    const auto before = std::chrono::steady_clock::now();
    const auto at_once = join(), held = join({unpaced_versions, all_streams}, {.hold_seconds = 1});
    EXPECT_EQ(int64_t{held->next_video().header.timecode}, 2);
    EXPECT_GT(std::chrono::steady_clock::now() - before, 1s);
    drain(*at_once);
    EXPECT_EQ(at_once->videos.size(), 1U);
}

TEST_F(sending, audio_travels_with_its_peaks_from_every_call) {
    const auto peer = join();
    test_audio planar(2, {1, -0.5F, 0, 0});
    planar.timecode = 9, planar.metadata = "<mix/>";
    const ZEMlib_audio_frame older{48000, 2, 2, 9, planar.data, 8};
    float floats[] = {1, 0, -0.5F, 0};
    int16_t integers[] = {32767, 0, -16383, 0};
    const ZEMlib_audio_interleaved_32f interleaved_floats{48000, 2, 2, 9, floats};
    const ZEMlib_audio_interleaved_16s interleaved_integers{48000, 2, 2, 9, 0, integers};
    ZEMlib_send_send_audio_v2(sender, &planar);
    ZEMlib_send_send_audio(sender, &older);
    ZEMlib_util_send_send_audio_interleaved_32f(sender, &interleaved_floats);
    ZEMlib_util_send_send_audio_interleaved_16s(sender, &interleaved_integers);

    for (const char* metadata : {"<mix/>", "", "", ""}) {
        const seen_audio audio = peer->next_audio();
        EXPECT_EQ(record_bytes(audio.header),
                  record_bytes(zem_send::audio_header{make_fourcc("fowt"), 2, 2, 48000, 9}));
        EXPECT_EQ(audio.metadata, metadata);
        EXPECT_EQ(audio.payload,
                  joined({record_bytes(std::array{1.0F, 0.0F}), record_bytes(std::array<int16_t, 2>{32767, -16383})}));
    }
}

TEST_F(sending, paces_audio_from_several_threads) {
    create({"paced", nullptr, false, true});
    const auto peer = join();
    const test_audio audio(2, std::vector<float>(2 * 480, 0.25F));
    const auto send_ten = [&] {
        for (int i = 0; i < 10; ++i) ZEMlib_send_send_audio_v2(sender, &audio);
    };
    const auto before = std::chrono::steady_clock::now();
    std::thread other(send_ten);
    send_ten();
    other.join();
    EXPECT_GE(std::chrono::steady_clock::now() - before, 189ms);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(peer->next_audio().payload.size(), 8U + 4 * 480);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
