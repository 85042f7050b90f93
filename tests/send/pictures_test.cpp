// What is decided about a picture before it is coded, and the pictures and buffers that are made for it.

#include <gtest/gtest.h>

#include <vector>

#include "core/fourcc.h"
#include "send/derived_pictures.h"
#include "send/stream_settings.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::chrono_literals;

TEST(stream_settings, follow_size_rate_and_alpha) {
    const struct {
        video_frame_desc picture;
        const char (&fourcc)[5];
        double megabits;
        int per_second;
    } cases[] = {
        {{.width = 1920, .height = 1080, .rate_n = 30000, .rate_d = 1001}, "KVX2", 112.5, 30},
        {{.width = 1920, .height = 540, .rate_n = 30, .rate_d = 1, .field_mode = field_kind::first}, "KVX2", 112.5, 30},
        {{.width = 1920, .height = 1080, .rate_n = 30, .rate_d = 1, .layout = pixel_layout::uyva}, "KVX7", 140.625, 30},
        {{.width = 1280, .height = 720, .rate_n = 60, .rate_d = 1}, "KVX2", 1.25 * (50 + 40 * 44'928. / 51'840), 60},
        {{.width = 640, .height = 360, .rate_n = 30, .rate_d = 1}, "KVX2", 31.25, 30},
        {{.width = 3840, .height = 2160, .rate_n = 60, .rate_d = 1}, "KVX0", 250, 60},
        {{.width = 2048, .height = 1080, .rate_n = 1, .rate_d = 3}, "KVX0", 1.25 * (5 + 20 * 0.32), 1},
        {{.width = 16384, .height = 16384, .rate_n = INT32_MAX, .rate_d = 1}, "KVX0", 375, INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const stream_settings settings = settings_for(c.picture);
        EXPECT_EQ(settings.fourcc, make_fourcc(c.fourcc));
        EXPECT_NEAR(settings.bits_per_second, c.megabits * 1e6, 16);
        EXPECT_NEAR(settings.bytes_per_frame, c.megabits * 1e6 / 8 / c.per_second, 2);
    }
    EXPECT_EQ(settings_for(cases[0].picture).bytes_per_frame, 468'750);
}

TEST(preview_size, keeps_the_shape_within_640_pixels) {
    const struct {
        picture_extent source;
        field_kind mode;
        picture_extent preview;
    } cases[] = {
        {{1920, 1080}, field_kind::progressive, {640, 360}}, {{1080, 1920}, field_kind::progressive, {360, 640}},
        {{1920, 540}, field_kind::first, {640, 360}},        {{720, 243}, field_kind::first, {640, 243}},
        {{320, 240}, field_kind::progressive, {320, 240}},   {{1000, 1000}, field_kind::progressive, {640, 640}},
        {{642, 10}, field_kind::progressive, {640, 8}},      {{16384, 2}, field_kind::progressive, {640, 2}},
        {{2, 16384}, field_kind::progressive, {2, 640}},     {{4000, 1}, field_kind::first, {640, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preview_size({.width = c.source.width, .height = c.source.height, .field_mode = c.mode}), c.preview)
            << c.source.width << "x" << c.source.height;
    }
}

TEST(preview_maker, makes_one_progressive_preview_in_25_ms_from_first_fields) {
    const std::vector<uint8_t> pixels(1280 * 2 * 8, 90), alpha(1280 * 8, 40);
    video_frame_desc field{.width = 1280,
                           .height = 8,
                           .layout = pixel_layout::uyva,
                           .data = pixels.data(),
                           .stride = 2560,
                           .alpha = alpha.data(),
                           .alpha_stride = 1280};
    preview_maker maker;
    const steady_time start;
    field.field_mode = field_kind::second;
    EXPECT_FALSE(maker.make_preview_frame(field, start));

    field.field_mode = field_kind::first;
    const auto preview = maker.make_preview_frame(field, start);
    ASSERT_TRUE(preview);
    const video_frame_desc& made = preview->desc;
    EXPECT_EQ(made.field_mode, field_kind::progressive);
    EXPECT_EQ(std::vector(made.data, made.data + made.stride * made.height), std::vector<uint8_t>(640 * 2 * 8, 90));
    EXPECT_EQ(std::vector(made.alpha, made.alpha + made.alpha_stride * made.height), std::vector<uint8_t>(640 * 8, 40));

    EXPECT_FALSE(maker.make_preview_frame(field, start + 10ms));
    EXPECT_FALSE(maker.make_preview_frame(field, start + 25ms));
    EXPECT_TRUE(maker.make_preview_frame(field, start + 26ms));
}

TEST(buffer_pool, reuses_what_fits_and_nothing_much_larger) {
    std::shared_ptr<buffer> survivor;
    buffer_pool pool;
    const uint8_t* first = pool.take(100'000)->data;
    EXPECT_LE(pool.take(1000)->capacity, 2000U);

    survivor = pool.take(110'000);
    EXPECT_EQ(survivor->data, first);
    EXPECT_EQ(survivor->size, 110'000U);
    EXPECT_NE(pool.take(110'000)->data, first);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
