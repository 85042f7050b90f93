// One step of horizontal resampling: 32 output bytes, each mixed from two bytes of a 16-byte source window.
#pragma once

#include <cstdint>

#include "convert/scale_axis.h"
#include "convert/vector_moves.h"
#include "core/lanes.h"

namespace Vellumcore::ZEM {

constexpr int filter_step_bytes = 32;

// Named for the step through the source. The value is the number of outputs that one window serves.
enum class filter_form { narrow = 8, wide = 4 };

// Two taps (positions in the output's window) and two weights for each output. The `a` arrays serve outputs 0 to 7 and
// 16 to 23, the `b` arrays 8 to 15 and 24 to 31, so that packing them lane by lane puts the outputs in order.
struct alignas(32) filter_entry {
    uint32_t window_offsets[8];
    uint8_t taps_a[32];
    uint8_t weights_a[32];
    uint8_t taps_b[32];
    uint8_t weights_b[32];
};

namespace {

// A word for each pair of bytes. Truncated, not rounded.
inline lanes::vector mix_pairs(lanes::vector pairs, lanes::vector weights) {
    return lanes::shift_right_unsigned(lanes::multiply_add_bytes(pairs, weights), weight_bits);
}

template <filter_form form>
void filter_step(const filter_entry& entry, const uint8_t* source, uint8_t* target) {
    using namespace lanes;
    constexpr int64_t windows = 8 / static_cast<int>(form);  // For each quarter of the step.
    const auto quarter = [&](int64_t index, const uint8_t* tap_bytes, const uint8_t* weights) {
        const auto window = [&](int64_t which) {
            // A second lane makes the outputs two quarters further on.
            const uint32_t* offset = entry.window_offsets + index * windows + which;
            return load_apart(source + offset[0], source + offset[(lanes::count - 1) * 2 * windows]);
        };
        const auto taps = load(tap_bytes);
        auto pairs = shuffle_bytes(window(0), taps);
        if constexpr (form == filter_form::wide) pairs = join_halves(pairs, shuffle_bytes(window(1), taps));
        return mix_pairs(pairs, load(weights));
    };
    for (int64_t half = 0; half < 2; half += lanes::count) {
        const int64_t at = half * vector_bytes;
        store(target + at, pack_to_unsigned_bytes(quarter(2 * half, entry.taps_a + at, entry.weights_a + at),
                                                  quarter(2 * half + 1, entry.taps_b + at, entry.weights_b + at)));
    }
}

inline void filter_steps(filter_form form, const filter_entry* entries, int64_t count, const uint8_t* source,
                         uint8_t* target) {
    for (int64_t i = 0; i < count; ++i, target += filter_step_bytes) {
        if (form == filter_form::wide) {
            filter_step<filter_form::wide>(entries[i], source, target);
        } else {
            filter_step<filter_form::narrow>(entries[i], source, target);
        }
    }
}

}  // namespace

namespace avx2 {

void filter_steps(filter_form form, const filter_entry* entries, int64_t count, const uint8_t* source, uint8_t* target);

}  // namespace avx2
}  // namespace Vellumcore::ZEM
