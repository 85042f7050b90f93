// The forward 8x8 transform, on one block in each lane. For samples of 0 to 255 no step leaves its 16 or 32 bits.
#pragma once

#include <cstdint>

#include "codec/core/block_pairs.h"
#include "core/lanes.h"

namespace Vellumcore::ZEM::lanes {
namespace {

// Turns eight lines of samples into eight rows, one for each vertical frequency.
template <KvxColumnPass pass>
inline void transform_columns(vector (&rows)[8]) {
    const vector tan1 = all(13036), tan2 = all(27146), tan3_less_one = all(-21746), cos4 = all(23170), one = all(1);

    vector sum[4], difference[4];
    for (int i = 0; i < 4; ++i) {
        sum[i] = shift_left(add(rows[i], rows[7 - i]), 3);
        difference[i] = shift_left(subtract(rows[i], rows[7 - i]), 3);
    }

    const vector outer = add(sum[0], sum[3]), outer_less = subtract(sum[0], sum[3]);
    const vector inner = add(sum[1], sum[2]), inner_less = subtract(sum[1], sum[2]);
    rows[0] = add(outer, inner);
    rows[4] = subtract(outer, inner);
    rows[2] = add(outer_less, multiply_high(inner_less, tan2)) | one;
    rows[6] = subtract(multiply_high(outer_less, tan2), inner_less) | one;

    vector plus = add(difference[1], difference[2]), minus = subtract(difference[1], difference[2]);
    if constexpr (pass == KvxColumnPass::rounded) {
        plus = multiply_rounded(plus, cos4);
        minus = multiply_rounded(minus, cos4);
    } else {
        plus = multiply_high(add(plus, plus), cos4) | one;
        minus = multiply_high(add(minus, minus), cos4);
    }
    const vector first = add(difference[0], plus), first_less = subtract(difference[0], plus);
    const vector last = add(difference[3], minus), last_less = subtract(difference[3], minus);
    rows[1] = add(first, multiply_high(last, tan1));
    rows[7] = subtract(multiply_high(first, tan1), last);
    rows[3] = subtract(first_less, add(last_less, multiply_high(last_less, tan3_less_one)));
    rows[5] = add(last_less, add(first_less, multiply_high(first_less, tan3_less_one)));
}

// The cosines of one row, laid out for pairwise multiplication with its sums s and differences d. Lines 0 and 2 go
// with (s0, s1, d0, d1, s2, s3, d2, d3), lines 1 and 3 with the same halves swapped. Lines 0 and 1 make the horizontal
// frequencies 0 to 3, the other two 4 to 7.
struct RowWeights {
    int16_t lines[4][8];
};

consteval RowWeights row_weights(int16_t c1, int16_t c2, int16_t c3, int16_t c4, int16_t c5, int16_t c6, int16_t c7) {
    const auto minus = [](int16_t c) { return static_cast<int16_t>(-c); };
    return {{{c4, c4, c1, c3, minus(c6), minus(c2), minus(c1), minus(c5)},
             {c4, c4, c5, c7, c2, c6, c3, minus(c7)},
             {c4, minus(c4), c5, minus(c1), c2, minus(c6), c3, minus(c1)},
             {minus(c4), c4, c7, c3, c6, minus(c2), c7, minus(c5)}}};
}

// Each set also undoes the scale that the column pass leaves in its two rows.
inline constexpr RowWeights KvxFdctRowWeights[4] = {row_weights(22725, 21407, 19266, 16384, 12873, 8867, 4520),
                                                    row_weights(31521, 29692, 26722, 22725, 17855, 12299, 6270),
                                                    row_weights(29692, 27969, 25172, 21407, 16819, 11585, 5906),
                                                    row_weights(26722, 25172, 22654, 19266, 15137, 10426, 5315)};

// For the rows 0 and 4, and for row 1; the others add 8 throughout. The rounding is not quite even, but it is part of
// what a picture codes to.
inline constexpr int16_t KvxFdctRowOffsets[2][8] = {{6, 8, 8, 8, 6, 8, 8, 8}, {10, 8, 8, 8, 8, 8, 8, 8}};

inline vector transform_row(vector row, int frequency) {
    static constexpr int set_of_row[8] = {0, 1, 2, 3, 0, 3, 2, 1};
    static constexpr uint8_t reversed_words[16] = {14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1};

    const vector reversed = shuffle_bytes(row, load_repeated(reversed_words));
    const vector folded = zip_low_32(add(row, reversed), subtract(row, reversed));
    const vector swapped = swap_halves(folded);
    const auto four_frequencies = [&](const int16_t(*weights)[8]) {
        return shift_right_32(
            add_32(multiply_add(folded, load_repeated(weights[0])), multiply_add(swapped, load_repeated(weights[1]))),
            16);
    };
    const RowWeights& set = KvxFdctRowWeights[set_of_row[frequency]];
    const vector sixteenths = pack_to_words(four_frequencies(set.lines), four_frequencies(set.lines + 2));
    if (frequency % 4 == 0) return shift_right(add(sixteenths, load_repeated(KvxFdctRowOffsets[0])), 4);
    if (frequency == 1) return shift_right(add(sixteenths, load_repeated(KvxFdctRowOffsets[1])), 4);
    return multiply_rounded(sixteenths, all(1 << 11));  // x + 8 >> 4
}

// Calls `take(v, row)` with the coefficients of each vertical frequency as soon as they are ready, which keeps them in
// registers. The lines are overwritten.
template <KvxColumnPass pass, class Take>
inline void KvxForwardDctBlock(vector (&lines)[8], const Take& take) {
    transform_columns<pass>(lines);
#pragma GCC unroll 8
    for (int v = 0; v < KvxBlockSize; ++v) take(v, transform_row(lines[v], v));
}

}  // namespace
}  // namespace Vellumcore::ZEM::lanes
