// The scaler against pictures worked out by hand, and against its plain twin on every path.
#include "convert/frame_scaler.h"

#include <gtest/gtest.h>

#include <climits>

#include "convert/plain_scaler.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"

namespace Vellumcore::ZEM::test {
namespace {

// These serve both as the bytes in a pixel and as the choice of entry point.
constexpr int plane8 = 1;
constexpr int uyvy = 2;

// One scaler serves each whole test, so a filter kept for the wrong size would show.
class scaler : public testing::Test {
protected:
    // Takes the source as rows joined without gaps, lays it out as asked, and returns the target
    // the same way, so results can be compared whatever the layouts. The source row length follows
    // from the data and `s.sh`.
    bytes scale(const bytes& rows, int pixel_bytes, scaling s, row_layout from = row_layout::packed,
                row_layout to = row_layout::packed) {
        test_plane src(rows, s.sh, from), dst(s.dw * pixel_bytes, s.dh, to);
        const auto entry = pixel_bytes == uyvy ? &frame_scaler::scale_uyvy : &frame_scaler::scale_plane8;
        (scaler_.*entry)(src.data(), src.stride(), s.sw, s.sh, dst.data(), dst.stride(), s.dw, s.dh);
        return dst.rows();
    }

    // As a plane, and as UYVY too where the widths allow. The general path leaves out the last pixel of an odd UYVY
    // source, which the plain twin does not.
    void expect_like_plain(scaling s, bool odd_sources = false) {
        for (const int pixel_bytes : {plane8, uyvy}) {
            // UYVY shares chroma between two pixels, so odd target widths are skipped in any case
            // and odd source widths unless the caller allows them. For a plane both remainders are
            // zero and nothing is skipped.
            if ((s.sw % pixel_bytes != 0 && !odd_sources) || s.dw % pixel_bytes != 0) continue;
            const bytes src = hashed_bytes(s.sw * s.sh * pixel_bytes);
            const bytes expected = plain_scale(src, pixel_bytes, s);
            for (int i = 0; i < 3; ++i) {
                // Each of three source layouts is used once, and the target layout shifts with the
                // width: at a width of 2, layouts 0, 1 and 2 go to 1, 2 and 0.
                ASSERT_TRUE(scale(src, pixel_bytes, s, row_layouts[i], row_layouts[(i + s.dw / 2) % 3]) == expected)
                    << s.sw << "x" << s.sh << " to " << s.dw << "x" << s.dh << ", " << pixel_bytes << " bytes a pixel";
            }
        }
    }

    frame_scaler scaler_;
};

// The checksums are the same at each CPU level, so a faster path may not differ by even one bit.
TEST_F(scaler, gives_the_known_pictures) {
    struct picture {
        scaling sizes;
        uint32_t as_uyvy, as_plane8;
    };
    at_each_cpu_level([&](cpu_level) {
        for (const auto& [s, as_uyvy, as_plane8] :
             {picture{{70, 10, 34, 5}, 0x1da9faaa, 0xbc0af4b7}, picture{{100, 8, 66, 5}, 0x03d71109, 0xfba42359},
              picture{{1920, 12, 640, 4}, 0x4e68a90d, 0x26a55fab},
              picture{{8, 1024, 6, 502}, 0x8763a23e, 0x13923e9c}}) {
            EXPECT_EQ(crc32(scale(hashed_bytes(2 * s.sw * s.sh), uyvy, s)), as_uyvy) << s.sw;
            EXPECT_EQ(crc32(scale(hashed_bytes(s.sw * s.sh), plane8, s)), as_plane8) << s.sw;
        }
    });
}

// Halving rounds up twice, rows first: the columns 0, 1 and 0, 3 average to 1 and 2, and those to
// 2, where a single mean of the four would truncate to 1. Two thirds rounds up between rows, so 0
// and 1 at three to one give 1. The general path truncates, so 0 and 255 give 127, and it fills an
// output row lying above the first source row with black.
TEST_F(scaler, rounds_as_each_path_should) {
    struct example {
        const char* shows;
        int pixel_bytes;
        scaling sizes;
        std::vector<bytes> source, expected;
    };
    // Three samples a, b, c become (3a + b) / 4 and (b + 3c) / 4, truncated: 255, 0, 0 gives 191
    // and 0, and 0, 255, 0 gives 63 twice. Both rows are equal, so mixing them changes nothing.
    const bytes thirds8{0, 3, 0, 255, 0, 0, 1, 2, 3, 0, 255, 0};
    // Luma mixes as in a plane, but chroma uses (7a + b) / 8 and (3b + 5c) / 8. The V samples 255,
    // 0, 0 give 223 and 0, and the U samples 0, 0, 255 give 0 and 159.
    const bytes thirds16{0, 10, 255, 20, 0, 30, 0, 40, 255, 50, 0, 60};
    // clang-format off
    const std::vector<example> examples{
        {"halving averages rows first", plane8, {8, 2, 4, 1},
         {{0, 0, 0, 1, 1, 2, 0, 0}, {1, 3, 0, 0, 2, 1, 0, 3}}, {{2, 1, 2, 1}}},
        {"halving keeps chroma apart", uyvy, {4, 2, 2, 1},
         {{10, 20, 30, 40, 50, 60, 70, 80}, {11, 21, 31, 41, 51, 61, 71, 81}}, {{31, 31, 51, 71}}},
        {"two thirds truncates across", plane8, {12, 2, 8, 1}, {thirds8, thirds8}, {{0, 0, 191, 0, 1, 2, 63, 63}}},
        {"two thirds of UYVY", uyvy, {6, 2, 4, 1}, {thirds16, thirds16}, {{0, 12, 223, 27, 159, 42, 0, 57}}},
        {"two thirds with an odd last row", plane8, {3, 5, 2, 3},
         {{0, 0, 0}, {64, 64, 64}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}},
         {{16, 16}, {112, 112}, {208, 208}}},
        {"two thirds rounds up downwards", plane8, {3, 3, 2, 2}, {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}}, {{1, 1}, {1, 1}}},
        {"blending truncates", plane8, {3, 2, 3, 1}, {{0, 255, 11}, {255, 0, 20}}, {{127, 127, 15}}},
        {"an enlargement starts with black", uyvy, {2, 2, 2, 4}, {{200, 200, 200, 200}, {100, 100, 100, 100}},
         {{128, 16, 128, 16}, {175, 175, 175, 175}, {125, 125, 125, 125}, {100, 100, 100, 100}}},
    };
    // clang-format on
    // Side by side, the copies of an example fall both in whole steps and in the tail.
    for (const int copies : {1, 11}) {
        const auto tiled = [copies](const std::vector<bytes>& rows) {
            bytes picture;
            for (const bytes& row : rows) std::ranges::copy(repeated(row, copies), std::back_inserter(picture));
            return picture;
        };
        for (const auto& [shows, pixel_bytes, s, source, expected] : examples) {
            EXPECT_EQ(scale(tiled(source), pixel_bytes, {s.sw * copies, s.sh, s.dw * copies, s.dh}), tiled(expected))
                << shows;
        }
    }
}

TEST_F(scaler, treats_the_edges_of_rows_and_windows_as_it_should) {
    // The outputs lie at -0.25, 0.25, 0.75 and 1.25. The first takes byte 0 whole, but the last
    // keeps a weight of 1 in 64 on the byte before the end: 255 * 63 / 64 is 251, not 255.
    EXPECT_EQ(scale({0, 255}, plane8, {2, 1, 4, 1}), (bytes{0, 63, 191, 251}));
    EXPECT_EQ(scale({77}, plane8, {1, 1, 3, 1}), (bytes{77, 77, 77}));

    // At six to one the fourth output lies at 20.5, but its window starts at 2 and so ends at 17.
    bytes ramp;
    for (int i = 0; i < 24; ++i) ramp.push_back(10 * i);
    // The first three lie midway between two bytes, such as 2 and 3 for 25. The fourth would be
    // 205 but is held to byte 17, which is 170.
    EXPECT_EQ(scale(ramp, plane8, {24, 1, 4, 1}), (bytes{25, 85, 145, 170}));
}

// One row, so only the horizontal filter acts. Each output byte is named by the two source bytes and the weights that
// were worked out for it by hand.
TEST_F(scaler, filters_rows_from_the_worked_byte_pairs) {
    // Weights are in 64ths and add up to 64. An output taken from a single byte names it twice,
    // with a second weight of zero.
    struct mixed {
        int output, first, first_weight, second, second_weight;
    };
    // The weights follow from the pixel centres. For 1000 to 640, output 0 lies at 0.5 * 1.5625 -
    // 0.5 = 0.28125, which is 18/64 of the way from byte 0 to byte 1, hence 46 and 18. In UYVY,
    // luma neighbours are two bytes apart and those of one chroma channel four.
    struct row_case {
        const char* shows;
        int pixel_bytes, sw, dw;
        std::vector<mixed> outputs;
    };
    // clang-format off
    const std::vector<row_case> cases{
        {"a narrow plane", plane8, 1000, 640,
         {{0, 0, 46, 1, 18}, {1, 1, 10, 2, 54}, {2, 3, 38, 4, 26}, {3, 4, 2, 5, 62},
          {4, 6, 30, 7, 34}, {5, 8, 58, 9, 6}, {6, 9, 22, 10, 42}, {7, 11, 50, 12, 14}}},
        {"narrow UYVY", uyvy, 1000, 640,
         {{0, 0, 55, 4, 9}, {1, 1, 46, 3, 18}, {2, 2, 55, 6, 9}, {3, 3, 10, 5, 54},
          {4, 4, 19, 8, 45}, {5, 7, 38, 9, 26}, {6, 6, 19, 10, 45}, {7, 9, 2, 11, 62}}},
        {"UYVY halved across", uyvy, 1280, 640,
         {{0, 0, 48, 4, 16}, {1, 1, 32, 3, 32}, {2, 2, 48, 6, 16}, {3, 5, 32, 7, 32},
          {4, 8, 48, 12, 16}, {5, 9, 32, 11, 32}, {6, 10, 48, 14, 16}, {7, 13, 32, 15, 32}}},
        {"wide UYVY", uyvy, 1920, 640, {{0, 0, 32, 4, 32}, {1, 3, 64, 3, 0}, {2, 2, 32, 6, 32}, {3, 9, 64, 9, 0}}},
        // The fourth output of a window lies past its end and takes its last byte.
        {"a wide plane", plane8, 1920, 320,
         {{0, 2, 32, 3, 32}, {1, 8, 32, 9, 32}, {2, 14, 32, 15, 32}, {3, 17, 64, 17, 0}}},
        {"the edges of an enlargement", uyvy, 240, 480,
         {{0, 0, 64, 0, 0}, {1, 1, 64, 1, 0}, {2, 2, 64, 2, 0}, {3, 1, 48, 3, 16},
          {956, 476, 64, 476, 0}, {957, 477, 16, 479, 48}, {958, 478, 64, 478, 0}, {959, 477, 1, 479, 63}}},
    };
    // clang-format on
    for (const auto& [shows, pixel_bytes, sw, dw, outputs] : cases) {
        const bytes src = hashed_bytes(sw * pixel_bytes);
        const bytes dst = scale(src, pixel_bytes, {sw, 1, dw, 1});
        for (const auto& [output, first, first_weight, second, second_weight] : outputs) {
            // The sum is shifted without a rounding term, so the filter truncates.
            EXPECT_EQ(dst.at(output), (src[first] * first_weight + src[second] * second_weight) >> 6)
                << shows << ", byte " << output;
        }
    }
}

TEST_F(scaler, fixed_ratios_match_the_plain_twin_at_every_tail) {
    for (int sw = 2; sw <= 100; ++sw) {
        for (const int sh : {6, 7, 8}) {
            // The second width is rounded down to even, so that UYVY gets a turn where the first
            // is odd: a source of 14 is tried at 7 as a plane only and at 6 as both. The smallest
            // sources would round to zero, so the width is held to at least 1.
            for (const int dw : {sw / 2, sw / 2 & ~1}) expect_like_plain({sw, sh, std::max(dw, 1), sh / 2}, true);
            for (const int dw : {2 * sw / 3, 2 * sw / 3 & ~1}) {
                expect_like_plain({sw, sh, std::max(dw, 1), 2 * sh / 3}, true);
            }
        }
    }
}

TEST_F(scaler, the_general_path_matches_the_plain_twin_at_every_tail) {
    at_each_cpu_level([&](cpu_level) {
        // Widths up to 66 leave every remainder of 16 and of 32. The sources range from a single
        // pixel to more than nine times the target, and the heights are kept, reduced and
        // enlarged.
        for (int dw = 1; dw <= 66; ++dw) {
            for (const int sw : {1, 2, 6, 15, 16, 18, dw, dw + 2, 2 * dw, 2 * dw + 2, 3 * dw, 6 * dw, 9 * dw + 4}) {
                for (const auto& [sh, dh] : {std::pair{2, 2}, {7, 5}, {2, 7}}) expect_like_plain({sw, sh, dw, dh});
            }
        }
    });
}

TEST_F(scaler, real_and_extreme_sizes_match_the_plain_twin) {
    // Sizes of 70000 go past what 16 bits can index, across and down, and 82 by 41 onto itself
    // must come out as a plain copy.
    for (const scaling& s :
         {scaling{960, 540, 640, 360}, scaling{1282, 72, 640, 36}, scaling{1280, 72, 640, 48}, scaling{1312, 9, 640, 4},
          scaling{1000, 9, 640, 6}, scaling{1440, 108, 640, 48}, scaling{4, 1080, 2, 607}, scaling{4, 479, 4, 480},
          scaling{82, 41, 82, 41}, scaling{70000, 2, 568, 1}, scaling{2, 70000, 2, 9}}) {
        expect_like_plain(s);
    }
}

// A fixed ratio fits when the target equals the source size times the ratio, rounded down, and for
// UYVY rounded down again to an even width: 1283 halves to 641 and then 640, and 641 gives 427 for
// a plane but 426 for UYVY. Both directions must agree, so 1280x720 to 640x480 is general. Taking
// 9 as 8 first would wrongly make 9x3 to 4x2 two thirds.
TEST(scale_path, is_chosen_on_the_sizes_as_given) {
    constexpr auto as_uyvy = plane_format::uyvy;
    constexpr auto as_plane8 = plane_format::plane8;
    const struct {
        plane_format format;
        scaling sizes;
        scale_path path;
    } cases[] = {
        {as_uyvy, {1280, 720, 640, 360}, scale_path::halving},
        {as_uyvy, {1283, 721, 640, 360}, scale_path::halving},
        {as_plane8, {1282, 720, 641, 360}, scale_path::halving},
        {as_plane8, {2, 2, 1, 1}, scale_path::halving},
        {as_uyvy, {960, 540, 640, 360}, scale_path::two_thirds},
        {as_uyvy, {641, 480, 426, 320}, scale_path::two_thirds},
        {as_plane8, {641, 480, 427, 320}, scale_path::two_thirds},
        // Odd widths that reduce to exactly two thirds of themselves, and sizes that fit only the even width below.
        {as_uyvy, {9, 3, 6, 2}, scale_path::two_thirds},
        {as_uyvy, {15, 6, 10, 4}, scale_path::two_thirds},
        {as_uyvy, {21, 9, 14, 6}, scale_path::two_thirds},
        {as_uyvy, {9, 3, 4, 2}, scale_path::general},
        {as_uyvy, {9, 3, 8, 3}, scale_path::general},
        {as_uyvy, {1280, 720, 1280, 720}, scale_path::copy},
        {as_uyvy, {1920, 1080, 640, 360}, scale_path::general},
        {as_uyvy, {1280, 720, 640, 480}, scale_path::general},
        {as_plane8, {1280, 720, 640, 720}, scale_path::general},
        {as_uyvy, {640, 360, 1280, 720}, scale_path::general},
    };
    for (const auto& [format, s, path] : cases) {
        EXPECT_EQ(choose_scale_path(format, s.sw, s.sh, s.dw, s.dh), path)
            << s.sw << "x" << s.sh << " to " << s.dw << "x" << s.dh << (format == as_uyvy ? " UYVY" : " plane");
    }
}

// Each three pixels make two, and the ninth, half a pair, borrows the V of the pair before it. Equal rows leave only
// the mix along the row.
TEST_F(scaler, reduces_an_odd_uyvy_width_to_two_thirds_with_its_last_pixel) {
    const bytes row{0, 100, 200, 20, 64, 40, 8, 60, 128, 0, 16, 255, 10, 30, 240, 90, 250, 200};
    // For the first pair, U is (7 * 0 + 64) / 8 = 8 and luma is (3 * 100 + 20) / 4 = 80. In the
    // last, the two V inputs are both 240, so V stays 240, while U mixes 10 and 250 to 40.
    const bytes reduced{8, 80, 176, 35, 104, 45, 13, 191, 40, 45, 240, 172};
    EXPECT_EQ(scale(repeated(row, 3), uyvy, {9, 3, 6, 2}), repeated(reduced, 2));
}

TEST_F(scaler, an_odd_uyvy_width_leaves_its_last_pixel_out) {
    const bytes src = hashed_bytes(2 * 9);
    bytes dst(2 * 7, test_plane::unwritten);
    // A source stride of zero makes all three rows the same one, so only the horizontal filter
    // shows.
    scaler_.scale_uyvy(src.data(), 0, 9, 3, dst.data(), 0, 7, 1);

    // Both widths drop to even, 9 to 8 and 7 to 6, so the last two target bytes must keep their
    // fill value.
    bytes expected = plain_scale(bytes(src.begin(), src.end() - 2), uyvy, {8, 1, 6, 1});
    expected.resize(dst.size(), test_plane::unwritten);
    EXPECT_EQ(dst, expected);
}

TEST_F(scaler, empty_sizes_write_nothing) {
    const bytes src(64, 7);
    bytes dst(64);
    // One size of zero or less is enough to stop the work. From -4 to -2 is exactly a half in both
    // directions, so the ratio alone would accept it, and INT_MIN would overflow if negated or
    // doubled.
    for (const scaling& s : {scaling{4, 4, 0, 2}, scaling{4, 4, 2, 0}, scaling{0, 4, 2, 2}, scaling{4, 0, 2, 2},
                             scaling{-4, -4, -2, -2}, scaling{4, 4, INT_MIN, 2}}) {
        scaler_.scale_uyvy(src.data(), 8, s.sw, s.sh, dst.data(), 8, s.dw, s.dh);
        scaler_.scale_plane8(src.data(), 8, s.sw, s.sh, dst.data(), 8, s.dw, s.dh);
    }
    EXPECT_EQ(dst, bytes(64));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
