// The encoder's smallest steps: the transform, the codes of blocks and of lossless alpha, and the colour conversion.
#include "codec/asm/block_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "codec/enc/load_kernels.h"
#include "codec/enc/lossless_alpha.h"
#include "codec/plain_encoder.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"

namespace Vellumcore::ZEM::test {
namespace {

// Fills a block row by row: index i is column i % 8 of row i / 8.
plain_block block_of(const std::function<int(int x, int y)>& sample) {
    plain_block block;
    for (int i = 0; i < 64; ++i) block[i] = sample(i % 8, i / 8);
    return block;
}

// Transforms `block` as either half of a pair, with multipliers that leave every coefficient as it is.
plain_block transformed(cpu_level level, KvxColumnPass pass, const plain_block& block, int half = 0) {
    // The other half of the pair stays zero. `half` selects samples 0 to 7 or 8 to 15 of each
    // line.
    KvxSampleLine lines[8] = {};
    for (int i = 0; i < 64; ++i) lines[i / 8].samples[8 * half + i % 8] = static_cast<uint8_t>(block[i]);
    const std::vector<int16_t> multipliers(64, 32767);
    KvxLevelPair pair;
    const KvxBlockCoder& coder = KvxBlockCoderFor(level);
    (pass == KvxColumnPass::rounded ? coder.transform_rounded : coder.transform_truncated)(lines, 1, multipliers.data(),
                                                                                           &pair);
    // The transform gives a DC that is 1024 too low, which is 128 taken from each of 64 samples,
    // divided by 8. Adding it back lets the tests state coefficients of the unshifted samples,
    // such as 2040 for a flat 255.
    return block_of([&](int u, int v) { return pair.rows[v][half][u] + (u + v == 0 ? 1024 : 0); });
}

// The bytes of `blocks`, which are luma for the first four and chroma after that.
std::vector<uint8_t> written(cpu_level level, const std::vector<plain_block>& blocks) {
    // Needs an even number of blocks, at most two for each of the KvxMaxPairs pairs, since the
    // count passed on is half their number.
    KvxLevelPair pairs[KvxMaxPairs];
    for (size_t i = 0; i < 64 * blocks.size(); ++i) {
        // Two neighbouring blocks share a pair, interleaved row by row. For i = 200, which is
        // element 8 of block 3, this is pair 1, row 1, second half, column 0.
        pairs[i / 128].rows[i / 8 % 8][i / 64 % 2][i % 8] = static_cast<int16_t>(blocks[i / 64][i % 64]);
    }
    // 193 bytes hold the longest block: 63 escapes of 24 bits take 189 bytes, and a DC code of 21
    // bits with the 4 bits of the end takes 25 bits more. The nonzero filling shows up if the
    // writer counts on cleared memory.
    std::vector<uint8_t> out(193 * blocks.size() + KvxBitWriter::overrun_bytes, 0xA5);
    KvxBlockStream stream{KvxBitWriter(out.data())};
    const auto count = static_cast<int>(blocks.size() / 2);
    KvxBlockCoderFor(level).write(pairs, count, count, stream);
    return {out.data(), stream.writer.end()};
}

TEST(forward_dct, gives_the_known_coefficients) {
    const plain_block impulse = block_of([](int x, int y) { return x + y == 0 ? 255 : 0; });
    const struct {
        plain_block samples;
        // Keyed by 8 * v + u, with u the horizontal and v the vertical frequency. Coefficients
        // that are not listed are not checked.
        std::map<int, int> coefficients;
    } cases[] = {
        {block_of([](int, int) { return 255; }), {{0, 2040}, {1, 0}, {8, 0}, {63, 0}}},
        {impulse, {{0, 32}, {1, 44}, {2, 42}, {3, 37}, {7, 9}, {8, 45}, {9, 61}, {56, 9}, {63, 2}}},
        {block_of([](int x, int) { return 32 * x; }), {{0, 896}, {1, -583}, {2, 0}, {3, -61}, {5, -18}, {7, -5}}},
        {block_of([](int, int y) { return y < 4 ? 255 : 0; }),
         {{0, 1020}, {8, 924}, {24, -325}, {40, 217}, {56, -184}}},
        {block_of([](int x, int y) { return (x + y) % 2 * 255; }), {{0, 1020}, {13, -59}, {41, -58}, {63, -837}}},
        // The largest AC coefficient that 8-bit samples can give, in either direction.
        {block_of([](int x, int) { return (x + 1) % 4 < 2 ? 255 : 0; }), {{0, 1020}, {4, 1020}, {32, 0}}},
        {block_of([](int, int y) { return (y + 1) % 4 < 2 ? 255 : 0; }), {{0, 1020}, {4, 0}, {32, 1020}}},
    };
    at_each_cpu_level([&](cpu_level level) {
        for (const auto& [samples, coefficients] : cases) {
            const plain_block result = transformed(level, KvxColumnPass::truncated, samples);
            for (const auto& [index, value] : coefficients) EXPECT_EQ(result[index], value) << "at " << index;
        }
        // The column pass shows in this one value: the truncated pass gives 45 for the same
        // impulse, as listed above.
        EXPECT_EQ(transformed(level, KvxColumnPass::rounded, impulse)[8], 44);
    });
}

TEST(forward_dct, equals_the_plain_model_on_noise_and_at_the_extremes) {
    std::vector<plain_block> blocks;
    for (int i = 0; i < 128; ++i) {
        const std::vector<uint8_t> noise = random_bytes(64, i + 1);
        blocks.push_back(block_of([&](int x, int y) { return noise[8 * y + x]; }));
        // The signs of one basis function, or their opposite, drive its coefficient as far as it goes.
        const auto negative = [](int frequency, int at) { return ((2 * at + 1) * frequency + 8) % 32 > 16; };
        // A cosine is negative where (2 * at + 1) * frequency modulo 32 lies between 8 and 24;
        // frequency 1 at sample 4 gives 9, and 9 + 8 = 17 is above 16. The product of both
        // directions sets the sign, and i < 64 inverts the whole block, so blocks i and i + 64 are
        // each other's opposites.
        blocks.push_back(
            block_of([&](int x, int y) { return (negative(i % 8, x) ^ negative(i / 8 % 8, y) ^ (i < 64)) * 255; }));
    }
    at_each_cpu_level([&](cpu_level level) {
        for (const KvxColumnPass pass : {KvxColumnPass::truncated, KvxColumnPass::rounded}) {
            for (const plain_block& block : blocks) {
                // A block must give the same coefficients in either half, so a mix-up of the two
                // halves cannot pass.
                for (const int half : {0, 1}) {
                    ASSERT_EQ(transformed(level, pass, block, half), plain_forward_dct(block, pass));
                }
            }
        }
    });
}

TEST(forward_dct, gives_an_eighth_of_the_sum_as_the_dc_with_halves_rounded_down) {
    std::vector<plain_block> blocks;
    for (int i = 0; i < 64; ++i) {
        const std::vector<uint8_t> noise = random_bytes(64, 1000 + i);
        blocks.push_back(block_of([&](int x, int y) { return noise[8 * y + x]; }));
    }
    // The sums 8q + 4 and 8q + 5 lie either side of a half.
    blocks.push_back(block_of([](int x, int y) { return x + y == 0 ? 12 : 0; }));
    blocks.push_back(block_of([](int x, int y) { return x + y == 0 ? 13 : 0; }));
    // The sum is 63 * 255 + 252 = 16317, or 8 * 2039 + 5, so the rounding up to 2040 is also
    // tested at the top of the range.
    blocks.push_back(block_of([](int x, int y) { return x == 7 && y == 7 ? 252 : 255; }));
    at_each_cpu_level([&](cpu_level level) {
        for (const plain_block& block : blocks) {
            int sum = 0;
            for (const int sample : block) sum += sample;
            // Adding 3, not 4, sends an exact half down: a sum of 12 gives 15 >> 3 = 1, while 13
            // gives 16 >> 3 = 2.
            ASSERT_EQ(transformed(level, KvxColumnPass::truncated, block)[0], (sum + 3) >> 3) << "sum " << sum;
        }
    });
}

TEST(block_writer, writes_the_known_bits) {
    // Only the DC is set here; the zigzag positions below make the runs. In luma, positions 1 and
    // 4 are taken, so the second level has a run of 2.
    plain_block luma{-3}, chroma{5};
    luma[KvxZigzag[1]] = 2;
    luma[KvxZigzag[4]] = -1;
    chroma[KvxZigzag[2]] = 41;
    chroma[KvxZigzag[63]] = 1;

    plain_bit_string expected;
    // The first block in 18 bits: the DC difference in 4, run 0 with level 2 in 4, run 2 with
    // level -1 in 6, and the end of the block in 4. The difference is the previous DC minus this
    // one, here 0 - (-3) = 3.
    expected.put(0x01B43E, 18);
    // The other luma blocks repeat the DC of -3, so each is a zero difference, 001, followed by
    // the end of the block. The low bits go out first.
    for (int i = 0; i < 3; ++i) expected.put(0b0110'001, 7);
    // The chroma block spans two puts. These 32 bits hold the difference of -5, the escape for run
    // 1 and level 41, and the first two bits of the escape for run 60 and level 1, which the next
    // put completes.
    expected.put(0x20A41813, 32);
    expected.put(0x01A007C8, 26);
    // The second chroma component has its own prediction, so the 5 before it does not count and
    // its difference is 0.
    expected.put(0b0110'00, 6);
    at_each_cpu_level([&](cpu_level level) {
        EXPECT_EQ(written(level, {luma, {-3}, {-3}, {-3}, chroma, {}}), expected.bytes);
    });
}

// Codes of DC differences and of run and level pairs, as they are stored: the first bit of the stream in bit 0.
TEST(block_writer, writes_the_known_codes) {
    const struct {
        bool chroma;
        int dc_difference;
        int run, level;  // Of the one AC coefficient, if the level is not 0.
        uint32_t code;   // Of the difference, or of the AC coefficient.
        int length;
    } cases[] = {
        {false, 0, 0, 0, 0x1, 3},         {false, 1, 0, 0, 0x4, 3},         {false, -1, 0, 0, 0x0, 3},
        {false, 2, 0, 0, 0xA, 4},         {false, -2, 0, 0, 0x6, 4},        {false, 2047, 0, 0, 0xFFFFF, 20},
        {false, -2047, 0, 0, 0x1FF, 20},  {true, 0, 0, 0, 0x0, 2},          {true, 1, 0, 0, 0x6, 3},
        {true, -1, 0, 0, 0x2, 3},         {true, 2047, 0, 0, 0x1FFFFF, 21}, {false, 0, 0, 1, 0x1, 3},
        {false, 0, 0, -1, 0x5, 3},        {false, 0, 0, 2, 0x3, 4},         {false, 0, 1, 1, 0x2, 4},
        {false, 0, 0, 40, 0x400, 16},     {false, 0, 0, 41, 0x829020, 24},  {false, 0, 1, 19, 0x300, 14},
        {false, 0, 1, 21, 0x815060, 24},  {false, 0, 31, 1, 0xD800, 17},    {false, 0, 32, 1, 0x801820, 24},
        {false, 0, 40, -1, 0x7FFA20, 24}, {false, 0, 0, -2048, 0x20, 24},   {false, 0, 0, 2047, 0xFFF020, 24},
    };
    // 0110 reads the same from either end, so the order of the bits does not matter here.
    constexpr uint32_t end_of_block = 6;
    at_each_cpu_level([&](cpu_level level) {
        for (const auto& [chroma, dc_difference, run, ac_level, code, length] : cases) {
            // One block carries the case. Every other block repeats its component's DC and has no AC coefficient.
            std::vector<plain_block> blocks(6);
            plain_block& carrier = blocks[chroma ? 4 : 0];
            // The code is of the previous DC minus this one, and the first block of a component is
            // predicted from 0. A difference of 2 therefore needs a DC of -2.
            carrier[0] = -dc_difference;
            // Position 0 is the DC, so `run` zeros fill positions 1 to `run` and the level comes
            // right after them.
            if (ac_level != 0) carrier[KvxZigzag[run + 1]] = ac_level;
            for (int i = 1; i < 4; ++i) blocks[i][0] = blocks[0][0];

            plain_bit_string expected;
            for (int i = 0; i < 6; ++i) {
                // For a case of a DC difference its code takes the place of the zero difference.
                // For an AC case the carrier keeps the zero difference and the AC code follows it.
                if (&blocks[i] == &carrier && ac_level == 0) {
                    expected.put(code, length);
                } else {
                    i < 4 ? expected.put(0b001, 3) : expected.put(0b00, 2);
                }
                if (&blocks[i] == &carrier && ac_level != 0) expected.put(code, length);
                expected.put(end_of_block, 4);
            }
            EXPECT_EQ(written(level, blocks), expected.bytes)
                << "difference " << dc_difference << ", run " << run << ", level " << ac_level;
        }
    });
}

TEST(block_writer, equals_the_plain_model_for_every_run_and_sort_of_level) {
    std::vector<int> levels = {126, 127, 128, 129, 255, 256, 1020, 2040};
    // Levels 1 to 41 cross the point where words give way to escapes: at run 0, level 40 still has
    // a word of 16 bits, and 41 takes an escape of 24.
    for (int level = 1; level <= 41; ++level) levels.push_back(level);
    at_each_cpu_level([&](cpu_level cpu) {
        for (const int level : levels) {
            // Run 62 puts the level at position 63, the last of the block.
            for (int run = 0; run < 63; ++run) {
                // Both signs, in the first and the last block, and between them a block that is full of them.
                std::vector<plain_block> blocks = {{level}, {}, {}, {-run}, {-level}, {run * 32}};
                blocks[0][KvxZigzag[run + 1]] = level;
                blocks[5][KvxZigzag[run + 1]] = -level;
                // Fills run + 1 coefficients from index 1 in row order, not in zigzag order, so
                // gaps appear between the levels as the scan goes through them.
                std::fill_n(blocks[2].begin() + 1, run + 1, run % 2 ? level : -level);

                plain_bit_string expected;
                for (int i = 0; i < 6; ++i) {
                    // Blocks 1 to 3 are predicted from the luma block before them. Block 0 and the
                    // two chroma blocks start from 0.
                    expected.put_block(blocks[i], (i % 4 && i < 4 ? blocks[i - 1][0] : 0) - blocks[i][0], i >= 4);
                }
                ASSERT_EQ(written(cpu, blocks), expected.bytes) << "run " << run << ", level " << level;
            }
        }
    });
}

TEST(lossless_alpha_writer, writes_the_known_bits) {
    const auto coded = [](const std::function<int(int x, int y)>& sample) {
        KvxSampleLine lines[16], above;
        for (int i = 0; i < 256; ++i) lines[i / 16].samples[i % 16] = static_cast<uint8_t>(sample(i % 16, i / 16));
        // The row above the first one counts as opaque, so a fully opaque macroblock has no change
        // to code.
        std::ranges::fill(above.samples, 255);
        std::vector<uint8_t> out(KvxMaxLosslessAlphaBytes + KvxBitWriter::overrun_bytes);
        KvxBitWriter writer(out.data());
        KvxEncodeLosslessAlpha(lines, above, writer);
        // The coder must leave its last row in `above`, where the macroblock below finds the row
        // that it is compared with.
        EXPECT_TRUE(std::ranges::equal(above.samples, lines[15].samples));
        return std::vector<uint8_t>(out.data(), writer.end());
    };
    using bytes = std::vector<uint8_t>;
    // Each half of eight rows is unchanged and takes only its three end bits, so both fit into one
    // byte.
    EXPECT_EQ(coded([](int, int) { return 255; }), bytes{0b011'011});
    EXPECT_EQ(coded([](int x, int y) { return x == 3 && y == 0 ? 254 : 255; }), (bytes{0xD9, 0x1F, 0x6F}));
    // The only sample that differs from the one above it is at 7 * 16 + 15 = 127, the last of the
    // first half. The rows below repeat it, so the second half has no change.
    EXPECT_EQ(coded([](int x, int y) { return x == 15 && y >= 7 ? 254 : 255; }), (bytes{0xFF, 0xB7, 0x01}));
    // With 255 above and rows of 127 and 255 in turn, every sample differs from the one above it,
    // and the output reaches its largest size.
    EXPECT_EQ(coded([](int, int y) { return y % 2 ? 255 : 127; }).size(), KvxMaxLosslessAlphaBytes);
}

TEST(load_kernels, convert_the_known_colours) {
    const struct {
        uint8_t red, green, blue;
        int y, cb, cr;
    } colours[] = {{0, 0, 0, 16, 128, 128},    {255, 255, 255, 235, 128, 128}, {255, 0, 0, 82, 90, 240},
                   {0, 255, 0, 145, 54, 34},   {0, 0, 255, 41, 240, 110},      {128, 128, 128, 126, 128, 128},
                   {255, 255, 0, 210, 16, 146}};
    for (const auto& [red, green, blue, y, cb, cr] : colours) {
        // Bytes are in the order blue, green, red. Only the first of the sixteen pixels has the
        // colour, the others stay black.
        const uint8_t line[48] = {blue, green, red};
        KvxSampleLine lines[32];
        KvxLoadKernelsFor(KvxColorSpace::rgb24, KvxChroma::c422).color({{line, 0}, {}}, lines);
        EXPECT_EQ(lines[0].samples[0], y);
        // Lines from 16 on hold the chroma, Cb in samples 0 to 7 and Cr from sample 8. The second
        // pixel is black, so the full value shows that the first pixel alone gives this sample.
        EXPECT_EQ(lines[16].samples[0], cb);
        EXPECT_EQ(lines[16].samples[8], cr);
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
