// What the decoder makes of each pair of blocks: first coefficients, and then lines of samples.
#pragma once

#include <cstdint>

#include "codec/core/block_pairs.h"
#include "codec/core/slice_geometry.h"

namespace Vellumcore::ZEM {

// Each row holds a row of the first block and then the same row of the second.
struct alignas(32) KvxCoefficientPair {
    static constexpr int row_length = 2 * KvxBlockSize;
    static constexpr int spare = KvxBlockSize * row_length;

    // The extra row at `spare` takes the stores that belong to no coefficient.
    int16_t values[spare + row_length];

    // Where the first block keeps the coefficient of natural index `index`. The even columns come before the odd ones,
    // as the transform multiplies them.
    static constexpr int place_of(int index) {
        const int column = index % KvxBlockSize;
        return index / KvxBlockSize * row_length + column % 2 * (KvxBlockSize / 2) + column / 2;
    }
};

// A decoded macroblock. Its pairs of blocks lie in stream order, eight lines each.
struct alignas(32) KvxMacroblockSamples {
    static constexpr int luma = 0;
    // Eight Cb and eight Cr to a line: 8 lines for 4:2:0, 16 for 4:2:2, and for 4:4:4 another 16 with the right half.
    static constexpr int chroma = KvxMacroblockSize;
    static constexpr int right_chroma = 2 * KvxMacroblockSize;
    static constexpr int alpha = 3 * KvxMacroblockSize;

    KvxSampleLine lines[4 * KvxMacroblockSize];
};

}  // namespace Vellumcore::ZEM
