// Single macroblocks whose samples were worked out by hand.
#include <gmock/gmock.h>

#include "codec/asm/fast_decoder.h"
#include "codec/dec/lossless_alpha.h"
#include "codec/decoder_model.h"
#include "codec/decoding.h"
#include "support/cpu_levels.h"

namespace Vellumcore::ZEM::test {
namespace {

using testing::Each;
using testing::ElementsAre;
using eight = std::array<int, 8>;

constexpr uint32_t kvx0 = make_fourcc("KVX0");

// A 4:2:0 macroblock. The luma blocks after the first are flat at its DC.
bit_string macroblock_of(const bit_string& first_block, int cb_difference = 0, int cr_difference = 0) {
    // Three times over, 100 is a luma DC difference of 0 and 0110 is the end of block.
    bit_string bits = first_block;
    return bits.put("100 0110 100 0110 100 0110")
        .put(KvxComponentCb, {cb_difference})
        .put(KvxComponentCr, {cr_difference});
}

bit_string luma_block(const coded_block& block) {
    return bit_string().put(KvxComponentLuma, block);
}

// With every step 16, so that levels are not scaled.
KvxMacroblockSamples samples_of(const bit_string& bits, cpu_level level) {
    uint16_t steps[KvxBlockCoefficients];
    std::ranges::fill(steps, 16);
    KvxDecoderFrame frame(*KvxParseFourcc(kvx0), steps, {KvxFrameMode::plain, true, false}, KvxBitReader(bits.bytes()),
                          nullptr);
    EXPECT_TRUE(KvxFastDecoderFor(level)(frame));
    // The decoder must stop exactly after the last bit. What is left is the padding of the last
    // byte: 61 bits take up 8 bytes and leave 3.
    EXPECT_EQ(frame.reader.bits_left(), static_cast<int64_t>(8 * bits.bytes().size() - bits.size()));
    return frame.samples;
}

TEST(macroblock_decoder, rebuilds_known_blocks) {
    // The samples are the same in all eight lines, since the one level sits at a horizontal
    // frequency. A run of 4 puts it at scan position 5. In the last case the long code takes up
    // position 1, and the escape that follows has a run of 3 over positions 2 to 4, so the level
    // 50 lands on position 5 again.
    const std::pair<bit_string, eight> cases[] = {
        {luma_block({0, {{0, 50}}}), {137, 135, 133, 130, 126, 123, 121, 119}},
        {luma_block({0, {{4, 50}}}), {136, 131, 125, 120, 120, 125, 131, 136}},
        // Twelve zeros are a code of 17 bits that takes up a scan position.
        {bit_string("100 0000 0000 0000 10101 000001 110000 0100 1100 0001 0110"),
         {136, 131, 125, 120, 120, 125, 131, 136}},
    };
    at_each_cpu_level([&](cpu_level level) {
        for (const auto& [block, line] : cases) {
            const KvxMacroblockSamples samples = samples_of(macroblock_of(block), level);
            for (int i = 0; i < 64; ++i) ASSERT_EQ(samples.lines[i / 8].samples[i % 8], line[i % 8]) << i;
        }
    });
}

TEST(macroblock_decoder, treats_a_lone_dc_by_mode_and_output) {
    using enum KvxColorSpace;
    // A DC difference of -100 gives a DC of 1024 + 100 = 1124, or 140.5 to a sample. The short
    // path for a lone DC cuts that to 140; the full transform spreads its rounding over 140 and
    // 141.
    constexpr eight rounded = {141, 141, 141, 140, 140, 141, 141, 141};
    const auto flat = [](int sample) { return eight{sample, sample, sample, sample, sample, sample, sample, sample}; };
    // A coded level of 0 adds nothing to the block but stops it from counting as a lone DC, which
    // sends it through the full transform.
    const std::vector<run_level> zero_level = {{0, 0}};
    const struct {
        coded_block block;
        KvxColorSpace output;
        bool saving;
        eight first_column;
    } cases[] = {
        {{-100}, yuy2, false, flat(140)},
        {{-100}, nv12, false, flat(140)},
        {{-100}, yuy2, true, flat(140)},
        {{-100}, nv12, true, rounded},
        {{-100, zero_level}, yuy2, false, rounded},
        {{1024}, yuy2, false, flat(0)},
        {{1025}, yuy2, false, flat(0)},
        {{-1016}, yuy2, false, flat(255)},
        {{-1200}, nv12, false, flat(255)},
        {{-1200, zero_level}, nv12, false, flat(0)},
        {{-1200, zero_level}, yuy2, false, flat(255)},
    };
    for (const auto& [block, output, saving, first_column] : cases) {
        target_picture picture(output, 16, 16);
        // Saving is switched on by the tag. With it an nv12 output takes the full transform even
        // for a lone DC, while yuy2 keeps the short path.
        const auto decoder = decoder_for(picture, kvx0, saving ? KvxDifferenceModeTag : 0);
        ASSERT_EQ(
            KvxDecompressFrame(decoder.get(), picture.target(), frame_of(96, {{macroblock_of(luma_block(block))}})), 0);
        // The first byte of a line is luma in both yuy2 and nv12, so one check serves both.
        for (int y = 0; y < 8; ++y) EXPECT_EQ(*picture.target().first.line(y), first_column[y]) << block.dc_difference;
    }
}

TEST(macroblock_decoder, converts_known_colours) {
    constexpr int ycbcr_and_rgb[][6] = {
        {16, 128, 128, 0, 0, 0},  {235, 128, 128, 255, 255, 255}, {126, 128, 128, 128, 128, 128},
        {82, 90, 240, 255, 1, 0}, {145, 54, 34, 0, 255, 1},       {41, 240, 110, 0, 0, 255},
        {81, 90, 240, 254, 0, 0}, {0, 0, 0, 0, 135, 0},           {255, 255, 255, 255, 125, 255},
    };
    for (const auto& [y, cb, cr, red, green, blue] : ycbcr_and_rgb) {
        // The predictor starts at 1024 and the difference is taken off it, so this makes the DC 8
        // * y and each sample y. For y = 235 the difference is 1024 - 1880 = -856.
        const bit_string bits = macroblock_of(luma_block({1024 - 8 * y}), 1024 - 8 * cb, 1024 - 8 * cr);
        // The macroblock is flat, so its first pixel stands for the whole picture. In memory it is
        // blue, green, red, alpha.
        std::vector<uint8_t> pixel = decoded(frame_of(96, {{bits}}), kvx0, KvxColorSpace::rgb32, 16, 16).first;
        pixel.resize(4);
        EXPECT_THAT(pixel, ElementsAre(blue, green, red, 255));
    }
}

TEST(macroblock_decoder, reads_a_known_lossless_alpha_plane) {
    const uint8_t bytes[] = {0xD9, 0x1F, 0x6F};
    KvxBitReader reader(bytes);
    KvxMacroblockSamples samples{};
    KvxSampleLine* const plane = samples.lines + KvxMacroblockSamples::alpha;
    std::ranges::fill(plane[15].samples, 255);
    ASSERT_TRUE(KvxDecodeLosslessAlpha(reader, samples));
    EXPECT_EQ(reader.bits_left(), 0);
    // The one sample that differs is checked and overwritten with 255 in a single step, so that
    // the loop below can ask the same of the whole plane.
    EXPECT_EQ(std::exchange(plane[0].samples[3], 255), 254);
    for (int y = 0; y < 16; ++y) EXPECT_THAT(plane[y].samples, Each(255));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
