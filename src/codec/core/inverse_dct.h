// Dequantises a pair of blocks and turns it into samples. The arithmetic is fixed to the last bit, saturation included.
#pragma once

#include <cstdint>

#include "codec/core/decoded_blocks.h"
#include "core/lanes.h"

namespace Vellumcore::ZEM::lanes {
namespace {

inline constexpr int vector_words = count * KvxBlockSize;

// The sum and the difference of two vectors, both saturated.
struct Butterfly {
    vector sum;
    vector difference;

    Butterfly(vector a, vector b) : sum(add_saturated(a, b)), difference(subtract_saturated(a, b)) {}
};

// What the row pass multiplies the coefficients (0, 2), (4, 6), (1, 3) and (5, 7) by, for the outputs 0 to 3.
struct InverseRowFactors {
    alignas(sizeof(vector)) int16_t pairs[4][vector_words];
};

// ck is cos(k pi / 16) times a scale that the column pass leaves to this row.
consteval InverseRowFactors make_inverse_row_factors(int c1, int c2, int c3, int c4, int c5, int c6, int c7) {
    const int pairs[4][KvxBlockSize] = {{c4, c2, c4, c6, c4, -c6, c4, -c2},
                                        {c4, c6, -c4, -c2, -c4, c2, c4, -c6},
                                        {c1, c3, c3, -c7, c5, -c1, c7, -c5},
                                        {c5, c7, -c1, -c5, c7, c3, c3, -c1}};
    InverseRowFactors factors{};
    for (int pair = 0; pair < 4; ++pair) {
        for (int i = 0; i < vector_words; ++i) {
            factors.pairs[pair][i] = static_cast<int16_t>(pairs[pair][i % KvxBlockSize]);
        }
    }
    return factors;
}

// For the rows 0 and 4, 1 and 7, 2 and 6, 3 and 5.
inline constexpr InverseRowFactors inverse_row_factors[4] = {
    make_inverse_row_factors(22725, 21407, 19266, 16384, 12873, 8867, 4520),
    make_inverse_row_factors(31521, 29692, 26722, 22725, 17855, 12299, 6270),
    make_inverse_row_factors(29692, 27969, 25172, 21407, 16819, 11585, 5906),
    make_inverse_row_factors(26722, 25172, 22654, 19266, 15137, 10426, 5315),
};
inline constexpr int factors_of_row[KvxBlockSize] = {0, 1, 2, 3, 0, 3, 2, 1};

// These carry the rounding of both passes.
inline constexpr int32_t row_biases[KvxBlockSize] = {65536, 3597, 2260, 1203, 0, 120, 512, 512};

template <int pair>
vector multiply_pair(vector row, const InverseRowFactors& factors) {
    return multiply_add(repeat_32<pair>(row), load(factors.pairs[pair]));
}

// The result has the columns in the order 0, 1, 2, 3, 7, 6, 5, 4, which the column pass does not mind.
inline vector inverse_row(vector row, int index) {
    const InverseRowFactors& factors = inverse_row_factors[factors_of_row[index]];
    const vector bias = all_32(row_biases[index]);
    const vector even = add_32(add_32(multiply_pair<0>(row, factors), bias), multiply_pair<1>(row, factors));
    const vector odd = add_32(multiply_pair<2>(row, factors), multiply_pair<3>(row, factors));
    return pack_to_words(shift_right_32(add_32(even, odd), 11), shift_right_32(subtract_32(even, odd), 11));
}

inline void store_samples(uint8_t* to, vector upper_line, vector lower_line) {
    static constexpr uint8_t column_order[] = {0, 1, 2, 3, 7, 6, 5, 4, 8, 9, 10, 11, 15, 14, 13, 12};
    const vector samples = pack_to_unsigned_bytes(shift_right(upper_line, 6), shift_right(lower_line, 6));
    store_two_lines(to, shuffle_bytes(samples, load_repeated(column_order)));
}

inline void inverse_columns(const vector (&y)[KvxBlockSize], KvxSampleLine* lines, int column) {
    // Products with tan(k pi / 16) and cos(4 pi / 16), each rounded down in its own way.
    const auto tan1 = [](vector v) { return multiply_high(v, all(13036)); };
    const auto tan2 = [](vector v) { return multiply_high(v, all(27146)); };
    const auto tan3 = [](vector v) { return add_saturated(multiply_high(v, all(-21746)), v); };
    const auto cos4 = [](vector v) { return shift_left(multiply_high(v, all(23170)), 1); };

    const Butterfly y04(y[0], y[4]);
    const Butterfly even03(y04.sum, add_saturated(y[2], tan2(y[6])));
    const Butterfly even12(y04.difference, subtract_saturated(tan2(y[2]), y[6]));

    const Butterfly plus(add_saturated(y[1], tan1(y[7])), add_saturated(tan3(y[5]), y[3]));
    const Butterfly minus(subtract_saturated(tan1(y[1]), y[7]), subtract_saturated(tan3(y[3]), y[5]));
    const Butterfly odd12(plus.difference, minus.sum);

    const Butterfly lines07(even03.sum, plus.sum);
    const Butterfly lines16(even12.sum, cos4(odd12.sum));
    const Butterfly lines25(even12.difference, cos4(odd12.difference));
    const Butterfly lines34(even03.difference, minus.difference);
    store_samples(lines[0].samples + column, lines07.sum, lines16.sum);
    store_samples(lines[2].samples + column, lines25.sum, lines34.sum);
    store_samples(lines[4].samples + column, lines34.difference, lines25.difference);
    store_samples(lines[6].samples + column, lines16.difference, lines07.difference);
}

// Adds back the 1024 that the encoder took off the DC, and wraps the sum into -2048..2047 if asked to.
inline vector restore_dc_level(vector row, bool wrap) {
    static constexpr int16_t raise[KvxBlockSize] = {1024 + 2048};
    static constexpr int16_t lower[KvxBlockSize] = {2048};
    static constexpr uint16_t dropped_bits[2][KvxBlockSize] = {{0}, {0xF000}};
    return subtract(add(row, load_repeated(raise)) & ~load_repeated(dropped_bits[wrap]), load_repeated(lower));
}

// Writes eight lines, and leaves the coefficients zero for the next pair.
inline void KvxIdctPair(KvxCoefficientPair& pair, const KvxCoefficientPair& steps, bool wrap_dc, KvxSampleLine* lines) {
    for (int column = 0; column < KvxCoefficientPair::row_length; column += vector_words) {
        vector rows[KvxBlockSize];
#pragma GCC unroll 8
        for (int row = 0; row < KvxBlockSize; ++row) {
            const int at = row * KvxCoefficientPair::row_length + column;
            const vector dequantised = shift_right(multiply_low(load(pair.values + at), load(steps.values + at)), 4);
            rows[row] = inverse_row(row == 0 ? restore_dc_level(dequantised, wrap_dc) : dequantised, row);
            store(pair.values + at, vector{});
        }
        inverse_columns(rows, lines, column);
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::lanes
