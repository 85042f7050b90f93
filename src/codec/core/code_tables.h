// The encoder's look-up tables, which give a whole code with its sign or value bits in one load.
#pragma once

#include <cstdint>

#include "codec/core/code_words.h"

namespace Vellumcore::ZEM {

// An entry is a code's bits << 8 | its length.
[[gnu::always_inline]] constexpr KvxCode KvxCodeOfEntry(uint32_t entry) {
    return {entry >> 8, static_cast<uint8_t>(entry)};
}

[[gnu::always_inline]] constexpr KvxCode KvxEscapeCode(uint32_t run, int level) {
    const uint32_t fields = run | static_cast<uint32_t>(level + KvxEscapeLevelBias) << KvxEscapeRunBits;
    return {KvxEscape.bits | fields << KvxEscape.length, KvxEscapeLength};
}

// Indexed by the difference modulo 4096. A difference of 2048 has no code, and its entry is 0.
struct KvxDcCodeTable {
    static constexpr int size = 4096;
    uint32_t entries[size];
};

// Indexed by the level, saturated to a signed byte, and the run. That keeps the table small. The entries of -128 and
// 127 are 0, since they also stand for all larger levels, which are escapes.
struct KvxAcCodeTable {
    uint32_t entries[256][64];
};

extern const KvxDcCodeTable KvxLumaDcCodes;
extern const KvxDcCodeTable KvxChromaDcCodes;
extern const KvxAcCodeTable KvxAcCodes;

}  // namespace Vellumcore::ZEM
