// The encoder's unit of work: two blocks that follow each other in the stream, held side by side.
//
// Every macroblock is a whole number of such pairs: luma and alpha go left with right, and chroma goes Cb with Cr.
#pragma once

#include <cstdint>

#include "codec/core/stream_kind.h"

namespace Vellumcore::ZEM {

inline constexpr int KvxBlockSize = 8;
inline constexpr int KvxMaxPairs = KvxMaxBlocks / 2;

// One line of both blocks. Eight of them make a pair, and a macroblock is its pairs' lines in stream order.
struct alignas(16) KvxSampleLine {
    uint8_t samples[2 * KvxBlockSize];
};

// Quantised coefficients, by vertical frequency, block and horizontal frequency. A mid-grey block has a DC of 0.
struct alignas(32) KvxLevelPair {
    int16_t rows[KvxBlockSize][2][KvxBlockSize];
};

// The two forms of the transform's column pass. Their levels differ by 1 here and there, in the odd rows.
enum class KvxColumnPass : uint8_t { truncated, rounded };

}  // namespace Vellumcore::ZEM
