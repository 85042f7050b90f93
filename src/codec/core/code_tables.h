// The encoder's look-up table, which gives any code, whole with its sign or value bits, in one load.
#pragma once

#include <cstdint>

#include "codec/core/code_words.h"

namespace Vellumcore::ZEM {

// A symbol is an index into the table. It is one of:
//  - run << 8 | level, with the level saturated to a signed byte, which keeps the table small. Level 0 ends the block.
//  - A base below, plus a DC difference modulo 4096. A difference of 2048 has no code.
//  - KvxNoSymbol, which has no bits.
using KvxSymbol = uint16_t;

inline constexpr int KvxDcSymbols = 4096;
inline constexpr KvxSymbol KvxLumaDcSymbols = 64 << 8;
inline constexpr KvxSymbol KvxChromaDcSymbols = KvxLumaDcSymbols + KvxDcSymbols;
inline constexpr KvxSymbol KvxNoSymbol = KvxChromaDcSymbols + KvxDcSymbols;

// The length that the table gives for the levels -128 and 127. They also stand for all larger ones, so their escapes
// cannot be looked up.
inline constexpr int KvxSaturatedLength = 63;

// An entry is a code's bits << 8 | its length.
struct alignas(64) KvxCodeTable {
    uint32_t entries[KvxNoSymbol + 1];
};

extern const KvxCodeTable KvxCodes;

[[gnu::always_inline]] constexpr KvxCode KvxCodeOfEntry(uint32_t entry) {
    return {entry >> 8, static_cast<uint8_t>(entry)};
}

[[gnu::always_inline]] constexpr KvxCode KvxEscapeCode(uint32_t run, int level) {
    const uint32_t fields = run | static_cast<uint32_t>(level + KvxEscapeLevelBias) << KvxEscapeRunBits;
    return {KvxEscape.bits | fields << KvxEscape.length, KvxEscapeLength};
}

}  // namespace Vellumcore::ZEM
