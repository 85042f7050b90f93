// The vertical half of general resampling: one row mixed from two.
#include "convert/blend_rows.h"

#include "convert/filter_step.h"

namespace Vellumcore::ZEM {

// Interleaves the bytes of both rows into pairs, weights and sums each pair as a word, then packs
// the words back in their original order. At phase 16, bytes 100 and 200 give (100 * 48 + 200 *
// 16) >> 6 = 125.
void blend_rows(uint8_t* dst, const uint8_t* upper, const uint8_t* lower, int phase, int64_t row_bytes) {
    using namespace lanes;
    const __m128i weights = byte_pairs_of(full_weight - phase, phase);
    const auto blend = [weights](__m128i a, __m128i b) {
        return pack_to_unsigned_bytes(mix_pairs(zip_low_bytes(a, b), weights),
                                      mix_pairs(zip_high_bytes(a, b), weights));
    };

    int64_t i = 0;
    for (; i + vector_bytes <= row_bytes; i += vector_bytes) {
        store16(dst + i, blend(load16(upper + i), load16(lower + i)));
    }
    // A row of 40 bytes takes two full vectors and leaves 8 bytes for here.
    if (const int64_t rest = row_bytes - i; rest > 0) {
        store_tail(dst + i, blend(load_tail(upper + i, rest), load_tail(lower + i, rest)), rest);
    }
}

}  // namespace Vellumcore::ZEM
