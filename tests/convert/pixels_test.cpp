// The pixel conversions against known colours and against their formulas.
#include "convert/pixels.h"

#include <gtest/gtest.h>

#include <climits>

#include "convert/test_plane.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"
#include "zem/zem.h"

namespace Vellumcore::ZEM::test {
namespace {

// Thirteen pairs reach the two-lane kernel, the one-lane kernel and the tail.
constexpr int pairs_for_every_step = 13;

// Takes a copy and exchanges bytes 0 and 2 of each four-byte pixel, so one BGRA expectation can
// also serve the RGBA functions. The size must be a multiple of four, or the last step would index
// past the end.
bytes swap_red_and_blue(bytes pixels) {
    for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

bytes fourth_bytes(const bytes& pixels) {
    bytes alpha;
    for (size_t i = 3; i < pixels.size(); i += 4) alpha.push_back(pixels[i]);
    return alpha;
}

// Writes a chroma byte and a luma byte per pixel. An even column gives the first chroma and an odd
// one the second, each from its own pixel without averaging a pair. Taking the column as `i %
// width` restarts that pattern on every row, which matters when the width is odd.
bytes plain_bgrx_to_uyvy(const bytes& bgrx, int width) {
    bytes uyvy;
    for (size_t i = 0; i < bgrx.size() / 4; ++i) {
        const int b = bgrx[4 * i], g = bgrx[4 * i + 1], r = bgrx[4 * i + 2];
        // The shift rounds a negative sum down, not towards zero. Pure red in an even column gives
        // -26 * 255 = -6630, which shifts to -26 and is stored as 102.
        const int chroma = i % width % 2 == 0 ? -26 * r - 87 * g + 112 * b : 112 * r - 102 * g - 10 * b;
        uyvy.push_back((chroma >> 8) + 128);
        uyvy.push_back(((47 * r + 157 * g + 16 * b) >> 8) + 16);
    }
    return uyvy;
}

// Rebuilds four bytes per pixel, with the fourth taken from `alpha`, whose size sets the pixel
// count. Opaque output is had by passing 255 throughout.
bytes plain_uyva_to_bgra(const bytes& uyvy, const bytes& alpha, int width) {
    bytes bgra;
    for (size_t i = 0; i < alpha.size(); ++i) {
        const int x = static_cast<int>(i % width);
        // Steps back to the even column, so both pixels of a pair read the same chroma.
        const uint8_t* pair = &uyvy[2 * (i - x % 2)];
        // A complete pair carries its second chroma in byte 2. The last pixel of an odd row has no
        // such byte and borrows it from the pair before, four bytes earlier, hence -2. A row of
        // one pixel has no pair before it and takes the neutral 128.
        const int y = uyvy[2 * i + 1], cb = pair[0], cr = (x | 1) < width ? pair[2] : x > 0 ? pair[-2] : 128;
        // The sums come in the order blue, green, red, and the clamp follows the shift. Luma 16
        // with chroma 128 gives 337, 83 and 280, thus 1, 0 and 1, so black does not come back as
        // pure zero.
        for (int sum : {299 * y + 541 * cb - 73695, 298 * y - 54 * cb - 136 * cr + 19635, 298 * y + 459 * cr - 63240}) {
            bgra.push_back(std::clamp(sum >> 8, 0, 255));
        }
        bgra.push_back(alpha[i]);
    }
    return bgra;
}

// Every tail at every CPU level, with each plane in turn laid out unlike the others.
template <class Check>
void for_each_shape(Check check) {
    at_each_cpu_level([&](cpu_level) {
        for (int width = 1; width <= 41; ++width) {
            // The number is read as three digits in base 3, one layout per plane. For example 5
            // means bottom-up for the first plane, padded for the second and packed for the third.
            for (int layouts = 0; layouts < 27; ++layouts) {
                SCOPED_TRACE(testing::Message() << "width " << width << ", layouts " << layouts);
                check(width, 3, row_layouts[layouts % 3], row_layouts[layouts / 3 % 3], row_layouts[layouts / 9]);
            }
        }
    });
}

TEST(pixels, known_colours_become_uyvy) {
    // The fourth byte is 9 throughout, a value that must leave no trace in the result.
    const bytes black{0, 0, 0, 9}, white{255, 255, 255, 9}, red{0, 0, 255, 9}, green{0, 255, 0, 9}, blue{255, 0, 0, 9};
    const bytes yellow{0, 255, 255, 9}, cyan{255, 255, 0, 9}, magenta{255, 0, 255, 9}, grey{128, 128, 128, 9};
    // Each case is two pixels and the four bytes they become. The mixed pairs show which pixel
    // supplies which chroma: red then blue takes 102 from the red pixel and 118 from the blue one.
    const std::vector<std::array<bytes, 3>> cases{
        {black, black, {128, 16, 128, 16}},     {white, white, {127, 235, 128, 235}}, {red, red, {102, 62, 239, 62}},
        {green, green, {41, 172, 26, 172}},     {blue, blue, {239, 31, 118, 31}},     {cyan, cyan, {152, 188, 16, 188}},
        {yellow, yellow, {15, 219, 137, 219}},  {grey, grey, {127, 126, 128, 126}},   {red, blue, {102, 62, 118, 31}},
        {magenta, magenta, {213, 78, 229, 78}}, {black, white, {128, 16, 128, 235}},  {blue, red, {239, 31, 239, 62}}};
    at_each_cpu_level([&](cpu_level) {
        // The pair is taken by value because the second pixel is appended to it, while `cases`
        // must stay intact for the next CPU level.
        for (auto [pair, second, uyvy] : cases) {
            pair.insert(pair.end(), second.begin(), second.end());
            bytes result(4 * pairs_for_every_step);
            // There is only one row, so a stride of 0 will do.
            bgrx_to_uyvy(repeated(pair, pairs_for_every_step).data(), 0, result.data(), 0, 2 * pairs_for_every_step, 1);
            EXPECT_EQ(result, repeated(uyvy, pairs_for_every_step));
        }
    });
}

TEST(pixels, known_uyvy_becomes_colours) {
    // Both pixels of a case have equal luma and shared chroma, so a single colour describes them.
    // Some inputs lie outside the usual video range to exercise the clamp: four zero bytes leave
    // green at 19635 >> 8 = 76, while blue and red fall below zero.
    const std::vector<std::array<bytes, 2>> cases{
        {{{128, 16, 128, 16}, {1, 0, 1, 255}}},         {{{128, 235, 128, 235}, {255, 255, 255, 255}}},
        {{{128, 126, 128, 126}, {129, 128, 129, 255}}}, {{{90, 81, 240, 81}, {255, 24, 0, 255}}},
        {{{54, 145, 34, 145}, {0, 216, 0, 255}}},       {{{0, 255, 255, 255}, {255, 238, 9, 255}}},
        {{{0, 0, 255, 0}, {210, 0, 0, 255}}},           {{{102, 63, 240, 63}, {255, 1, 1, 255}}},
        {{{240, 32, 118, 32}, {1, 0, 255, 255}}},       {{{0, 0, 0, 0}, {0, 76, 0, 255}}},
        {{{255, 255, 255, 255}, {255, 184, 255, 255}}}};
    at_each_cpu_level([&](cpu_level) {
        for (const auto& [uyvy, rgbx] : cases) {
            bytes result(8 * pairs_for_every_step);
            uyvy_to_rgbx(repeated(uyvy, pairs_for_every_step).data(), 0, result.data(), 0, 2 * pairs_for_every_step, 1);
            // A source unit of four bytes holds two pixels, so the expected colour is repeated
            // twice as often as the source.
            EXPECT_EQ(result, repeated(rgbx, 2 * pairs_for_every_step));
        }
    });
}

// The kernels squeeze their sums into 16 bits, so the corners of the colour cube matter most.
TEST(pixels, the_arithmetic_is_exact_across_the_colour_cube) {
    bytes cube;
    // The steps of 5 and 15 both divide 255, so the two ends of each range are included.
    for (int a = 0; a <= 255; a += 5) {
        for (int b = 0; b <= 255; ++b) {
            for (int c = 0; c <= 255; c += 15) {
                // The same bytes serve both directions. Read as BGRX they are two pixels of one
                // colour, which yields both of its chroma bytes. Read as UYVY they are two pairs
                // with chroma `a` and `c` and luma `b`, `255 - b`, `b` and `b`.
                for (int byte : {a, b, c, 255 - b, a, b, c, b}) cube.push_back(byte);
            }
        }
    }
    // Counts BGRX pixels at four bytes each. The same buffer holds twice as many UYVY pixels,
    // hence the `2 * count` below.
    const int count = static_cast<int>(cube.size()) / 4;
    const bytes expected_uyvy = plain_bgrx_to_uyvy(cube, count);
    const bytes expected_bgrx = plain_uyva_to_bgra(cube, bytes(2 * count, 255), 2 * count);
    at_each_cpu_level([&](cpu_level) {
        bytes uyvy(2 * count), bgrx(8 * count);
        bgrx_to_uyvy_2(cube.data(), 0, uyvy.data(), 0, count, 1);
        uyvy_to_bgrx(cube.data(), 0, bgrx.data(), 0, 2 * count, 1);
        EXPECT_TRUE(uyvy == expected_uyvy);
        EXPECT_TRUE(bgrx == expected_bgrx);
    });
}

TEST(pixels, rgb_of_any_shape_becomes_uyvy_and_alpha) {
    for_each_shape([](int width, int height, row_layout rgb_layout, row_layout uyvy_layout, row_layout alpha_layout) {
        // The reference result is worked out once from BGRA. The RGB variants get the same picture
        // with red and blue exchanged, so they must produce identical bytes.
        const bytes bgra = hashed_bytes(4 * width * height);
        const bytes expected = plain_bgrx_to_uyvy(bgra, width);
        for (const bool rgb : {false, true}) {
            test_plane src(rgb ? swap_red_and_blue(bgra) : bgra, height, rgb_layout);
            // `uyvy` is a deep copy of the still unwritten `alone`, so the two functions write to
            // separate buffers of the same layout.
            test_plane alone(2 * width, height, uyvy_layout), uyvy = alone, alpha(width, height, alpha_layout);
            (rgb ? rgbx_to_uyvy : bgrx_to_uyvy)(src.data(), src.stride(), alone.data(), alone.stride(), width, height);
            (rgb ? rgba_to_uyva : bgra_to_uyva)(src.data(), src.stride(), uyvy.data(), uyvy.stride(), alpha.data(),
                                                alpha.stride(), width, height, nullptr);
            // `rows()` returns nothing if a padding byte was overwritten, so this comparison also
            // catches writes between rows.
            ASSERT_EQ(alone.rows(), expected);
            ASSERT_EQ(uyvy.rows(), expected);
            ASSERT_EQ(alpha.rows(), fourth_bytes(bgra));
        }
    });
}

TEST(pixels, uyvy_and_alpha_of_any_shape_become_rgb) {
    for_each_shape([](int width, int height, row_layout rgb_layout, row_layout uyvy_layout, row_layout alpha_layout) {
        test_plane uyvy(hashed_bytes(2 * width * height), height, uyvy_layout);
        test_plane alpha(hashed_bytes(width * height), height, alpha_layout);
        // An alpha of 255 everywhere stands for the functions that take no alpha plane, which must
        // set the fourth byte to 255.
        const bytes bgrx = plain_uyva_to_bgra(uyvy.rows(), bytes(width * height, 255), width);
        const bytes bgra = plain_uyva_to_bgra(uyvy.rows(), alpha.rows(), width);
        for (const bool rgb : {false, true}) {
            test_plane opaque(4 * width, height, rgb_layout), keyed = opaque;
            (rgb ? uyvy_to_rgbx : uyvy_to_bgrx)(uyvy.data(), uyvy.stride(), opaque.data(), opaque.stride(), width,
                                                height);
            (rgb ? uyva_to_rgba : uyva_to_bgra)(uyvy.data(), uyvy.stride(), alpha.data(), alpha.stride(), keyed.data(),
                                                keyed.stride(), width, height);
            ASSERT_EQ(opaque.rows(), rgb ? swap_red_and_blue(bgrx) : bgrx);
            ASSERT_EQ(keyed.rows(), rgb ? swap_red_and_blue(bgra) : bgra);
        }
    });
}

TEST(pixels, one_translucent_pixel_anywhere_clears_the_opaque_flag) {
    constexpr int width = 27, height = 2;
    at_each_cpu_level([](cpu_level) {
        // Round -1 leaves all pixels opaque. The other 54 rounds move one translucent pixel
        // through both rows of 27, so it meets each position in the vector steps and in the tail.
        for (int translucent = -1; translucent < width * height; ++translucent) {
            bytes bgra = repeated({1, 2, 3, 255}, width * height), uyvy(2 * width * height), alpha(width * height);
            // 254 is the smallest departure from opaque.
            if (translucent >= 0) bgra[4 * translucent + 3] = 254;
            // The flag starts at the opposite of the expected answer, so the test fails if the
            // function leaves it unwritten.
            bool opaque = translucent >= 0;
            bgra_to_uyva(bgra.data(), 4 * width, uyvy.data(), 2 * width, alpha.data(), width, width, height, &opaque);
            EXPECT_EQ(opaque, translucent < 0) << translucent;
            EXPECT_EQ(alpha, fourth_bytes(bgra));
        }
    });
}

TEST(pixels, the_conditional_form_rewrites_only_the_group_or_pair_that_changed) {
    // Positions count pixels from the top row as if the rows were packed, whatever the layout of
    // the reference. With width 10, pixel 13 is column 3 of the second row, and its group of eight
    // covers pixels 10 to 17.
    struct change {
        int width;
        row_layout reference_layout;
        int pixel, first_rewritten, rewritten;
    };
    constexpr int height = 3;
    // Packed rows of even width are one run, so their groups cross the ends of rows.
    for (const change& c : {change{10, row_layout::packed, 9, 8, 8}, change{10, row_layout::packed, 27, 26, 2},
                            change{10, row_layout::padded, 9, 8, 2}, change{10, row_layout::bottom_up, 13, 10, 8},
                            change{11, row_layout::packed, 21, 21, 1}, change{11, row_layout::packed, 31, 30, 2}}) {
        SCOPED_TRACE(c.pixel);
        bytes src = hashed_bytes(4 * c.width * height);
        // The reference begins equal to the source, and `dst` begins filled with the unwritten
        // marker. The first call must therefore find no change and leave the marker everywhere.
        test_plane reference(src, height, c.reference_layout), dst(2 * c.width, height);
        const auto convert = [&] {
            return bgrx_to_uyvy_cond(src.data(), 4 * c.width, reference.data(), reference.stride(), dst.data(),
                                     dst.stride(), c.width, height);
        };
        bytes expected = dst.rows();
        EXPECT_EQ(convert(), 0);
        EXPECT_EQ(dst.rows(), expected);

        // Only the lowest bit of the fourth byte changes. The colour formula ignores that byte,
        // yet the pixel must still count as changed.
        src[4 * c.pixel + 3] ^= 1;
        // Only the expected range takes converted bytes. Elsewhere the marker stays, so converting
        // too much fails as surely as converting too little.
        std::copy_n(plain_bgrx_to_uyvy(src, c.width).begin() + 2 * c.first_rewritten, 2 * c.rewritten,
                    expected.begin() + 2 * c.first_rewritten);
        EXPECT_EQ(convert(), 1);
        EXPECT_EQ(dst.rows(), expected);
    }
}

TEST(pixels, a_plane_of_any_shape_is_copied) {
    for (const int width : {1, 63, 1000}) {
        for (const row_layout from : row_layouts) {
            for (const row_layout to : row_layouts) {
                // Source and target layouts vary independently, so the strides may differ in size
                // and in sign.
                test_plane src(hashed_bytes(width * 4), 4, from), dst(width, 4, to);
                copy_plane(src.data(), src.stride(), dst.data(), dst.stride(), width, 4);
                EXPECT_EQ(dst.rows(), src.rows());
            }
        }
    }
}

TEST(pixels, empty_sizes_and_null_planes_convert_nothing) {
    // The source and the reference differ in every byte, so a conditional conversion that looked
    // at them would report a change.
    const bytes src(64, 7), reference(64, 8);
    bytes dst(64);
    // Two negative sizes have a positive product, and the product of the last pair does not fit in
    // an `int`, so testing the product alone would not be enough.
    for (const auto& [width, height] : {std::pair{0, 2}, {2, 0}, {-2, 2}, {2, -2}, {-2, -2}, {-65536, INT_MIN}}) {
        bool opaque = false;
        bgra_to_uyva(src.data(), 4 * width, dst.data(), 2 * width, dst.data(), width, width, height, &opaque);
        // A picture without pixels has no translucent one, so the flag must be set to true even
        // though nothing is converted.
        EXPECT_TRUE(opaque);
        uyvy_to_bgrx(src.data(), 2 * width, dst.data(), 4 * width, width, height);
        copy_plane(src.data(), width, dst.data(), width, width, height);
        EXPECT_EQ(
            bgrx_to_uyvy_cond(src.data(), 4 * width, reference.data(), 4 * width, dst.data(), 2 * width, width, height),
            0);
    }
    bgrx_to_uyvy(nullptr, 8, dst.data(), 4, 2, 2);
    bgrx_to_uyvy(src.data(), 8, nullptr, 4, 2, 2);
    EXPECT_EQ(bgrx_to_uyvy_cond(src.data(), 8, nullptr, 8, dst.data(), 4, 2, 2), 0);
    // One check at the end covers the calls above, since none of them may write to `dst`.
    EXPECT_EQ(dst, bytes(64));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
