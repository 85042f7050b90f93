// The scanner and the transcoder.
#include "codec/asm/bitstream_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <string>

#include "codec/decoder_model.h"

namespace Vellumcore::ZEM::test {
namespace {

// The five blocks that make a 4:2:0 macroblock of one luma block. They are the same in both forms.
constexpr std::string_view flat_rest = "100 0110 100 0110 100 0110 00 0110 00 0110";

// Drops the spaces that only group the bits for the reader, so that the text can be compared with
// that of output_bits.
std::string without_spaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

// Prints each byte with its highest bit first, the order in which the transcoder fills it, and
// cuts the text at destination_bit_position, so that padding after the last written bit is not
// compared.
std::string output_bits(const KvxTranscodeFrame& frame) {
    std::string text;
    for (const uint8_t byte : frame.destination) text += std::bitset<8>(byte).to_string();
    return text.substr(0, frame.destination_bit_position);
}

// Completes `block` to one macroblock, transcodes it and returns the bits of that block alone. The
// 33 bits of flat_rest come out as they went in, so moving the end position back by their number
// leaves just the block under test.
std::string transcoded_block(const bit_string& block) {
    const bit_string source = bit_string(block).put(flat_rest);
    std::vector<uint8_t> destination(64);
    KvxTranscodeFrame frame{.source = source.bytes(), .destination = destination, .macroblock_count = 1};
    EXPECT_TRUE(KvxTranscodeStream(frame));
    EXPECT_EQ(frame.source_bit_position, source.size());
    frame.destination_bit_position -= bit_string(flat_rest).size();
    return output_bits(frame);
}

TEST(bitstream_tools, step_over_the_blocks_of_each_digit) {
    // Indexed by the FourCC digit: the blocks of one macroblock in stream order, L coded as luma
    // and C as chroma. Digit 0 has 6 blocks, digit 2 has 12 and digit 9 has 16.
    constexpr std::string_view blocks_of_digit[] = {
        "LLLLCC",       "LLLLCC",       "LLLLCCCC",     "LLLLCCCC",         "LLLLCCCCCCCC", "LLLLCCCCCCCC",
        "LLLLCCCCCCCC", "LLLLCCCCLLLL", "LLLLCCCCCCCC", "LLLLCCCCCCCCLLLL", "LLLLCCCCCCCC", "LLLLCCCCCCCCLLLL"};
    std::mt19937 random(1);
    for (size_t digit = 0; digit < std::size(blocks_of_digit); ++digit) {
        bit_string bits("101");
        KvxScanFrame scan{.buffer = {}, .bit_position = 3, .fourcc_digit = static_cast<uint8_t>(digit)};
        // One string and one scan frame serve all three counts. A count of 0 must leave the
        // position at 3, just after the "101" that no scan may read.
        for (const uint16_t count : {0, 1, 20}) {
            for (int i = 0; i < count; ++i) {
                for (const char block : blocks_of_digit[digit]) {
                    bits.put(block == 'L' ? KvxComponentLuma : KvxComponentCb, random_block(random));
                }
            }
            // The string has grown, so its bytes are taken again. bit_position carries over, and
            // each scan thus starts where the one before it ended.
            scan.buffer = bits.bytes();
            scan.macroblock_count = count;
            ASSERT_TRUE(KvxScanMacroblocks(scan));
            EXPECT_EQ(scan.bit_position, bits.size()) << digit;
            EXPECT_EQ(scan.macroblock_count, 0);
        }
    }
}

TEST(bitstream_tools, transcoder_rewrites_dc_values_and_escapes) {
    // The source stores values with their lowest bit first and the DC difference with the opposite
    // sign: 1000 reads as 0001, and its complement 1110 is written. An escaped level also carries
    // an offset of 2048: 0001 0100 0001 reversed is 2088, which gives 40. The last case is a word
    // that becomes an escape with run 2 and level 9.
    const std::pair<const char*, const char*> cases[] = {
        {"00 1 100 0110", "00 0 100 0110"},
        {"110 1000 0110", "110 1110 0110"},
        {"111111111 00000000000 0110", "111111111 11111111111 0110"},
        {"100 000001 100000 0001 0100 0001 0110", "100 000001 000001 0000 0010 1000 0110"},
        {"100 000001 000000 0000 0000 0000 0110", "100 000001 000000 1000 0000 0000 0110"},
        {"100 000001 000000 1111 1111 1111 0110", "100 000001 000000 0111 1111 1111 0110"},
        {"100 0000 0001 0000 0 0110", "100 000001 000010 0000 0000 1001 0110"},
    };
    for (const auto& [source, output] : cases) EXPECT_EQ(transcoded_block(bit_string(source)), without_spaces(output));
}

TEST(bitstream_tools, transcoder_copies_every_word_but_the_ten_that_the_standard_lacks) {
    // Pairs of run and level that have a word of their own in the source but must leave as an
    // escape.
    const std::pair<int, int> added[] = {{2, 6},  {2, 7}, {2, 8}, {2, 9},  {2, 10},
                                         {2, 11}, {3, 5}, {4, 4}, {1, 19}, {1, 20}};
    for (const KvxAcCodeWord& code : KvxAcCodeWords) {
        // The unary plus gives both elements the same promoted type, which a braced list in a
        // range-based for needs.
        for (const int level : {+code.level, -code.level}) {
            std::string expected;
            // Table words hold the first bit of the stream in bit 0, so the text is built from bit
            // 0 upwards. The sign bit follows, 1 for a negative level.
            for (int i = 0; i < code.word.length; ++i) expected += code.word.bits >> i & 1 ? '1' : '0';
            expected += level < 0 ? '1' : '0';
            if (std::ranges::count(added, std::pair<int, int>(code.run, code.level))) {
                // An escape is six bits of prefix, six of run and twelve of level, highest bit
                // first. The bitset keeps the low twelve bits of a negative level, its two's
                // complement: -9 becomes 1111 1111 0111.
                expected = "000001" + std::bitset<6>(code.run).to_string() + std::bitset<12>(level).to_string();
            }
            EXPECT_EQ(transcoded_block(bit_string().put(KvxComponentLuma, {0, {{code.run, level}}})),
                      "100" + expected + "0110");
        }
    }
}

TEST(bitstream_tools, transcoder_appends_headers_and_macroblocks_inside_a_byte) {
    const std::string macroblock = "100 0110" + std::string(flat_rest);
    const bit_string source(macroblock + macroblock);
    std::vector<uint8_t> destination(20, 0xFF);
    KvxTranscodeFrame frame{.source = source.bytes(), .destination = destination, .destination_bit_position = 3};
    // The frame keeps its source and destination positions between the calls, so only the header
    // and the count are set again. The second call must go on in the middle of a byte.
    for (const uint8_t header_length : {2, 8}) {
        frame.header_code = 0b01;
        frame.header_length = header_length;
        frame.macroblock_count = 1;
        ASSERT_TRUE(KvxTranscodeStream(frame));
        EXPECT_EQ(frame.macroblock_count, 0U);
    }
    // The leading 111 are the bits that stood before the start position. The first call ends at
    // bit 3 + 2 + 40 = 45 and the second at 45 + 8 + 40 = 93.
    EXPECT_EQ(output_bits(frame), without_spaces("111 01" + macroblock + "00000001" + macroblock));
    // The second call began in byte 5, and filled one 64-bit word.
    EXPECT_EQ(destination[12], 0);
    // The word covers bytes 5 to 12, so byte 13 is the first one that must keep its old value.
    EXPECT_EQ(destination[13], 0xFF);
}

// The bits before the start are kept, and the rest of the 64-bit word that holds them is cleared.
TEST(bitstream_tools, transcoder_without_macroblocks_ends_only_the_word_that_it_started) {
    // From position 3 the three bits of 0xE0 survive and bytes 1 to 7 become zero. Position 8 is
    // on a byte boundary, where no byte is half full and nothing may be written.
    const std::pair<uint32_t, std::vector<uint8_t>> cases[] = {
        {3, {0xE0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}},
        {8, std::vector<uint8_t>(10, 0xFF)},
    };
    const bit_string source("100 0110");
    for (const auto& [position, expected] : cases) {
        std::vector<uint8_t> destination(10, 0xFF);
        KvxTranscodeFrame frame{.source = source.bytes(), .destination = destination};
        frame.destination_bit_position = position;
        ASSERT_TRUE(KvxTranscodeStream(frame));
        EXPECT_EQ(frame.source_bit_position, 0U);
        EXPECT_EQ(frame.destination_bit_position, position);
        EXPECT_EQ(destination, expected) << position;
    }
}

TEST(bitstream_tools, fail_on_zeros_and_on_spans_that_are_too_short) {
    const bit_string sound = bit_string("100 0110").put(flat_rest);
    // Twelve zeros after the DC code begin no valid word, so both tools must stop there with a
    // failure.
    const bit_string zeros = bit_string("100 0000 0000 0000 11111 0110").put(flat_rest);
    // The sound macroblock fills exactly 5 bytes, so without the last one its final bits are
    // missing.
    const std::vector<uint8_t> cut(sound.bytes().begin(), sound.bytes().end() - 1);
    std::vector<uint8_t> destination(5);
    const std::tuple<std::span<const uint8_t>, uint32_t, uint16_t> cases[] = {
        {zeros.bytes(), 0, 1}, {cut, 0, 1}, {{}, 0, 1}, {sound.bytes(), 0, 65535}, {sound.bytes(), UINT32_MAX, 1}};
    for (const auto& [source, position, count] : cases) {
        KvxScanFrame scan{source, position, count};
        EXPECT_FALSE(KvxScanMacroblocks(scan));
        // A failed call leaves the position, and below the macroblock count, as the caller set
        // them.
        EXPECT_EQ(scan.bit_position, position);
        KvxTranscodeFrame transcode{source, position, 0, destination, 0, 0, 0, count};
        EXPECT_FALSE(KvxTranscodeStream(transcode));
        EXPECT_EQ(transcode.macroblock_count, count);
    }

    // The destination has 5 bytes, just the 40 bits of the macroblock. One bit more, from the
    // start position or from a header, must be refused, and so must a start far outside the span.
    const auto fits = [&](uint32_t position, uint8_t header_length) {
        KvxTranscodeFrame frame{sound.bytes(), 0, 0, destination, position, 0, header_length, 1};
        return KvxTranscodeStream(frame);
    };
    EXPECT_TRUE(fits(0, 0));
    EXPECT_FALSE(fits(1, 0));
    EXPECT_FALSE(fits(0, 1));
    EXPECT_FALSE(fits(1001, 0));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
