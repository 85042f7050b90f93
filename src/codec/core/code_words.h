// The variable-length codes of the macroblock bitstream. Every coding and decoding table derives from these lists.
//
// Bit n of a slice is bit n % 8 of byte n / 8. A block is its DC difference, a code for each AC coefficient that is
// not zero, in zig-zag order, and the end-of-block word.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vellumcore::ZEM {

// A code as it is stored, with the first bit of the stream in bit 0.
struct KvxCode {
    uint32_t bits;
    int length;
};

// Spells a code word in stream order, first bit on the left.
consteval KvxCode operator""_code(const char* word, size_t length) {
    uint32_t bits = 0;
    for (size_t i = 0; i < length; ++i) bits |= static_cast<uint32_t>(word[i] - '0') << i;
    return {bits, static_cast<int>(length)};
}

// The natural index, 8 * vertical + horizontal frequency, of each scan position.
inline constexpr uint8_t KvxZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// A DC difference d, the predictor less the block's DC, is the word for the bit width s of |d| and then s bits that
// hold d, or d + 2^s - 1 when it is negative. Alpha blocks use the luma words.
inline constexpr int KvxDcSizes = 12;
inline constexpr int KvxMaxDcDifference = 2047;
inline constexpr KvxCode KvxLumaDcSizeCodeWords[KvxDcSizes] = {
    "100"_code,   "00"_code,     "01"_code,      "101"_code,      "110"_code,       "1110"_code,
    "11110"_code, "111110"_code, "1111110"_code, "11111110"_code, "111111110"_code, "111111111"_code,
};
inline constexpr KvxCode KvxChromaDcSizeCodeWords[KvxDcSizes] = {
    "00"_code,     "01"_code,      "10"_code,       "110"_code,       "1110"_code,       "11110"_code,
    "111110"_code, "1111110"_code, "11111110"_code, "111111110"_code, "1111111110"_code, "1111111111"_code,
};

inline constexpr KvxCode KvxEndOfBlock = "0110"_code;

// A pair without a word of its own is the escape, the run, and the level plus a bias.
inline constexpr KvxCode KvxEscape = "000001"_code;
inline constexpr int KvxEscapeRunBits = 6;
inline constexpr int KvxEscapeLevelBits = 12;
inline constexpr int KvxEscapeLevelBias = 2048;
inline constexpr int KvxEscapeLength = KvxEscape.length + KvxEscapeRunBits + KvxEscapeLevelBits;

// `run` zero coefficients and then one of magnitude `level`. A sign bit follows the word, 1 for negative.
struct KvxAcCodeWord {
    uint8_t run;
    uint8_t level;
    KvxCode word;
};

// With the end of block and the escape these make a prefix code whose only gap is twelve zeros.
inline constexpr KvxAcCodeWord KvxAcCodeWords[121] = {
    {0, 1, "10"_code},
    {0, 2, "110"_code},
    {0, 3, "0111"_code},
    {0, 4, "11100"_code},
    {0, 5, "11101"_code},
    {0, 6, "000101"_code},
    {0, 7, "000100"_code},
    {0, 8, "1111011"_code},
    {0, 9, "1111100"_code},
    {0, 10, "00100011"_code},
    {0, 11, "00100010"_code},
    {0, 12, "11111010"_code},
    {0, 13, "11111011"_code},
    {0, 14, "11111110"_code},
    {0, 15, "11111111"_code},
    {0, 16, "00000000011111"_code},
    {0, 17, "00000000011110"_code},
    {0, 18, "00000000011101"_code},
    {0, 19, "00000000011100"_code},
    {0, 20, "00000000011011"_code},
    {0, 21, "00000000011010"_code},
    {0, 22, "00000000011001"_code},
    {0, 23, "00000000011000"_code},
    {0, 24, "00000000010111"_code},
    {0, 25, "00000000010110"_code},
    {0, 26, "00000000010101"_code},
    {0, 27, "00000000010100"_code},
    {0, 28, "00000000010011"_code},
    {0, 29, "00000000010010"_code},
    {0, 30, "00000000010001"_code},
    {0, 31, "00000000010000"_code},
    {0, 32, "000000000011000"_code},
    {0, 33, "000000000010111"_code},
    {0, 34, "000000000010110"_code},
    {0, 35, "000000000010101"_code},
    {0, 36, "000000000010100"_code},
    {0, 37, "000000000010011"_code},
    {0, 38, "000000000010010"_code},
    {0, 39, "000000000010001"_code},
    {0, 40, "000000000010000"_code},
    {1, 1, "010"_code},
    {1, 2, "00110"_code},
    {1, 3, "1111001"_code},
    {1, 4, "00100111"_code},
    {1, 5, "00100000"_code},
    {1, 6, "0000000010110"_code},
    {1, 7, "0000000010101"_code},
    {1, 8, "000000000011111"_code},
    {1, 9, "000000000011110"_code},
    {1, 10, "000000000011101"_code},
    {1, 11, "000000000011100"_code},
    {1, 12, "000000000011011"_code},
    {1, 13, "000000000011010"_code},
    {1, 14, "000000000011001"_code},
    {1, 15, "0000000000010011"_code},
    {1, 16, "0000000000010010"_code},
    {1, 17, "0000000000010001"_code},
    {1, 18, "0000000000010000"_code},
    {1, 19, "0000000011000"_code},
    {1, 20, "0000000010111"_code},
    {2, 1, "00101"_code},
    {2, 2, "0000111"_code},
    {2, 3, "11111100"_code},
    {2, 4, "0000001100"_code},
    {2, 5, "0000000010100"_code},
    {2, 6, "000000011000"_code},
    {2, 7, "000000010100"_code},
    {2, 8, "000000010011"_code},
    {2, 9, "000000010000"_code},
    {2, 10, "0000000011010"_code},
    {2, 11, "0000000011001"_code},
    {3, 1, "00111"_code},
    {3, 2, "00100110"_code},
    {3, 3, "000000011100"_code},
    {3, 4, "0000000010011"_code},
    {3, 5, "000000011011"_code},
    {4, 1, "000110"_code},
    {4, 2, "11111101"_code},
    {4, 3, "000000010010"_code},
    {4, 4, "000000011101"_code},
    {5, 1, "000111"_code},
    {5, 2, "000000100"_code},
    {5, 3, "0000000010010"_code},
    {6, 1, "0000110"_code},
    {6, 2, "000000011110"_code},
    {6, 3, "0000000000010100"_code},
    {7, 1, "0000100"_code},
    {7, 2, "000000010101"_code},
    {8, 1, "0000101"_code},
    {8, 2, "000000010001"_code},
    {9, 1, "1111000"_code},
    {9, 2, "0000000010001"_code},
    {10, 1, "1111010"_code},
    {10, 2, "0000000010000"_code},
    {11, 1, "00100001"_code},
    {11, 2, "0000000000011010"_code},
    {12, 1, "00100101"_code},
    {12, 2, "0000000000011001"_code},
    {13, 1, "00100100"_code},
    {13, 2, "0000000000011000"_code},
    {14, 1, "000000101"_code},
    {14, 2, "0000000000010111"_code},
    {15, 1, "000000111"_code},
    {15, 2, "0000000000010110"_code},
    {16, 1, "0000001101"_code},
    {16, 2, "0000000000010101"_code},
    {17, 1, "000000011111"_code},
    {18, 1, "000000011010"_code},
    {19, 1, "000000011001"_code},
    {20, 1, "000000010111"_code},
    {21, 1, "000000010110"_code},
    {22, 1, "0000000011111"_code},
    {23, 1, "0000000011110"_code},
    {24, 1, "0000000011101"_code},
    {25, 1, "0000000011100"_code},
    {26, 1, "0000000011011"_code},
    {27, 1, "0000000000011111"_code},
    {28, 1, "0000000000011110"_code},
    {29, 1, "0000000000011101"_code},
    {30, 1, "0000000000011100"_code},
    {31, 1, "0000000000011011"_code},
};

// A lossless alpha plane is two halves of eight lines. Each sample becomes the one above it less itself, modulo 256,
// and a half is a run code and a value code for each difference that is not zero, and then the end code.
inline constexpr int KvxAlphaHalfSamples = 128;
inline constexpr uint8_t KvxOpaqueAlpha = 255;  // Also what lies above the first line when prediction starts afresh.
inline constexpr KvxCode KvxAlphaEndOfHalf = "110"_code;

// The shortest code for a run of 0 to 127 zeros: "0", or "10" and two bits, or "111" and seven bits.
constexpr KvxCode KvxAlphaRunCode(uint32_t run) {
    if (run == 0) return "0"_code;
    if (run <= 4) return {"10"_code.bits | (run - 1) << 2, 4};
    return {"111"_code.bits | run << 3, 10};
}

// The shortest code for a difference: "1" and a sign, or "01", a sign and two bits, or "00" and the byte.
constexpr KvxCode KvxAlphaValueCode(uint8_t value) {
    const uint32_t negative = value >> 7;
    const uint32_t magnitude = negative ? 256 - value : value;
    if (magnitude == 1) return {"1"_code.bits | negative << 1, 2};
    if (magnitude >= 2 && magnitude <= 5) return {"01"_code.bits | negative << 2 | (magnitude - 2) << 3, 5};
    return {uint32_t{value} << 2, 10};
}

}  // namespace Vellumcore::ZEM
