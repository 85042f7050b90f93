// Recognises the codes of the macroblock bitstream by looking the coming bits up in tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/core/bit_reader.h"
#include "codec/core/code_words.h"
#include "codec/core/stream_kind.h"

namespace Vellumcore::ZEM {

// An entry for every value of the next `index_bits` bits.
template <class Entry, int index_bits>
struct KvxLookAhead {
    static constexpr uint32_t size = 1U << index_bits;

    Entry entries[size];

    [[gnu::always_inline]] constexpr const Entry& operator[](uint64_t bits) const { return entries[bits % size]; }
};

struct KvxDcCode {
    uint8_t word_length;
    uint8_t length;  // With the value bits.
    uint16_t value_mask;

    [[gnu::always_inline]] int value_bits(uint64_t bits) const {
        return static_cast<int>(bits >> word_length & value_mask);
    }

    [[gnu::always_inline]] int difference(uint64_t bits) const {
        const int value = value_bits(bits);
        return value - (2 * value > value_mask ? 0 : value_mask);
    }
};

using KvxDcDecodeTable = KvxLookAhead<KvxDcCode, 10>;
extern const KvxDcDecodeTable KvxDcDecodeTables[2];

[[gnu::always_inline]] inline const KvxDcDecodeTable& KvxDcDecodeTableOf(KvxComponent component) {
    return KvxDcDecodeTables[component == KvxComponentCb || component == KvxComponentCr];
}

// The whole AC codes that lie in the next eleven bits, up to three levels and the end of block. It is laid out so that
// a decoder stores all three levels without a test, and goes on for as long as its scan position is inside the block.
struct KvxAcGroup {
    static constexpr int max_levels = 3;
    static constexpr uint8_t outside = KvxBlockCoefficients;
    static constexpr uint8_t end_of_block = 2 * outside;

    // 0 when the first code is an escape or longer than eleven bits.
    uint8_t length;
    // The scan positions that the codes move on, plus `end_of_block` if that is the last.
    uint8_t advance;
    // How far behind the last level before the group each level lies. `outside` where there is no level.
    uint8_t offsets[max_levels];
    int8_t levels[max_levels];
};

extern const KvxLookAhead<KvxAcGroup, 11> KvxAcGroups;

struct KvxAcCode {
    uint8_t length;
    uint8_t run;
    int16_t level;
};

// Every word that is too long for a group starts with this many zeros, and is looked up by the bits after them.
inline constexpr int KvxLongAcZeros = 7;
extern const KvxLookAhead<KvxAcCode, 10> KvxLongAcCodes;

// The code at which a group of length 0 stands. Twelve zeros, which start no word, count as a level of 0 in 17 bits.
[[gnu::always_inline]] inline KvxAcCode KvxLongAcCode(uint64_t bits) {
    if (bits % (1 << KvxLongAcZeros) == 0) return KvxLongAcCodes[bits >> KvxLongAcZeros];
    const uint64_t fields = bits >> KvxEscape.length;
    const int biased_level = static_cast<int>((fields >> KvxEscapeRunBits) % (1 << KvxEscapeLevelBits));
    return {KvxEscapeLength, static_cast<uint8_t>(fields % (1 << KvxEscapeRunBits)),
            static_cast<int16_t>(biased_level - KvxEscapeLevelBias)};
}

static_assert(KvxEscapeLength <= KvxBitReader::max_skip);

// A run code or a value code of a lossless alpha plane.
struct KvxAlphaCode {
    static constexpr uint8_t end_of_half = 255;  // In place of a run.

    uint8_t length;
    uint8_t value;
};

extern const KvxLookAhead<KvxAlphaCode, 10> KvxAlphaRunDecodeTable;
extern const KvxLookAhead<KvxAlphaCode, 10> KvxAlphaValueDecodeTable;

}  // namespace Vellumcore::ZEM
