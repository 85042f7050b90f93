// The colour arithmetic, on whole groups of eight pixels a lane.
#pragma once

#include <array>
#include <cstdint>

#include "convert/vector_moves.h"
#include "core/lanes.h"

namespace Vellumcore::ZEM {

constexpr int64_t group_pixels = 8;

// The byte order of a 32-bit pixel. Its fourth byte is alpha, or unused.
enum class rgb_order { bgr, rgb };

struct rgb_weights {
    int red;
    int green;
    int blue;
};

namespace {

inline lanes::vector in_each_lane(const std::array<int8_t, vector_bytes>& bytes) {
    return lanes::load_repeated(bytes.data());
}

// The weights laid over the bytes of two neighbouring pixels, with 0 for their fourth bytes.
inline lanes::vector pixel_pair_weights(rgb_order order, rgb_weights first, rgb_weights second) {
    const auto bytes = [order](rgb_weights weights) {
        const int low = order == rgb_order::rgb ? weights.red : weights.blue;
        const int high = order == rgb_order::rgb ? weights.blue : weights.red;
        return (low & 0xFF) | (weights.green & 0xFF) << 8 | (high & 0xFF) << 16;
    };
    return lanes::zip_low_32(lanes::all_32(bytes(first)), lanes::all_32(bytes(second)));
}

// Y  = ( 47 R + 157 G +  16 B >> 8) + 16     of every pixel
// Cb = (-26 R -  87 G + 112 B >> 8) + 128    of the first pixel of a pair
// Cr = (112 R - 102 G -  10 B >> 8) + 128    of the second
//
// `count` is a multiple of the pixels of one step, and `alpha` may be null. Returns whether all alpha written was 255.
inline bool rgb_groups_to_uyvy(rgb_order order, const uint8_t* src, uint8_t* dst, uint8_t* alpha, int64_t count) {
    using namespace lanes;
    const auto luma_weights = pixel_pair_weights(order, {47, 157, 16}, {47, 157, 16});
    const auto chroma_weights = pixel_pair_weights(order, {-26, -87, 112}, {112, -102, -10});
    // 157 is no signed byte, so for luma the pixels are the signed side: lowered by 128, which the offset makes good.
    const auto sign_bits = byte_pairs_of(0x80, 0x80);
    const auto luma_offset = words((47 + 157 + 16) * 128 + (16 << 8));
    const auto high_bytes = byte_pairs_of(0, 0xFF);
    const auto chroma_offset = byte_pairs_of(128, 0);
    const auto left_alpha = in_each_lane({3, 7, 11, 15, -1, -1, -1, -1, 3, 7, 11, 15, -1, -1, -1, -1});
    const auto right_alpha = in_each_lane({-1, -1, -1, -1, 3, 7, 11, 15, -1, -1, -1, -1, 3, 7, 11, 15});

    auto common_alpha = words(0xFFFF);
    for (int64_t i = 0; i < count; i += group_pixels * lanes::count) {
        const uint8_t* pixels = src + 4 * i;
        prefetch_ahead(pixels);
        const auto left = load_apart(pixels, pixels + 32);
        const auto right = load_apart(pixels + 16, pixels + 48);
        const auto luma = add_neighbours(multiply_add_bytes(luma_weights, left ^ sign_bits),
                                         multiply_add_bytes(luma_weights, right ^ sign_bits));
        const auto chroma =
            add_neighbours(multiply_add_bytes(left, chroma_weights), multiply_add_bytes(right, chroma_weights));
        store(dst + 2 * i, (add(luma, luma_offset) & high_bytes) | (shift_right_unsigned(chroma, 8) ^ chroma_offset));
        if (alpha != nullptr) {
            const auto values = shuffle_bytes(left, left_alpha) | shuffle_bytes(right, right_alpha);
            store_halves(alpha + i, values);
            common_alpha &= values;
        }
    }
    return is_all_ones(common_alpha);
}

// R = 298 Y            + 459 Cr - 63240 >> 8
// G = 298 Y -  54 Cb   - 136 Cr + 19635 >> 8
// B = 299 Y + 541 Cb            - 73695 >> 8,    each clamped to a byte
//
// The sums need more than 16 bits, but their multiples of 256 pass through the shift exactly, and the rest fits:
//
// R = Y + 2 Cr - 248 + (42 Y - 53 Cr + 248 >> 8)
// G = Y -   Cr       + (42 Y - 54 Cb + 120 Cr + 19635 >> 8)
// B = Y + 2 Cb - 288 + (43 Y + 29 Cb + 33 >> 8)
//
// `count` is a multiple of the pixels of one step. Without `alpha` the fourth bytes are 255.
inline void uyvy_groups_to_rgb(rgb_order order, const uint8_t* src, const uint8_t* alpha, uint8_t* dst, int64_t count) {
    using namespace lanes;
    const auto with_cb = in_each_lane({1, 0, 3, 0, 5, 4, 7, 4, 9, 8, 11, 8, 13, 12, 15, 12});
    const auto with_cr = in_each_lane({1, 2, 3, 2, 5, 6, 7, 6, 9, 10, 11, 10, 13, 14, 15, 14});
    const auto weigh = [](vector pairs, int luma, int chroma) {
        return multiply_add_bytes(pairs, byte_pairs_of(luma, chroma));
    };
    const auto plus = [](vector sums, int value) { return add(sums, words(value)); };

    for (int64_t i = 0; i < count; i += group_pixels * lanes::count) {
        prefetch_ahead(src + 2 * i);
        const auto uyvy = load(src + 2 * i);
        const auto y_cb = shuffle_bytes(uyvy, with_cb);
        const auto y_cr = shuffle_bytes(uyvy, with_cr);
        const auto red = add(plus(weigh(y_cr, 1, 2), -248), shift_right(plus(weigh(y_cr, 42, -53), 248), 8));
        const auto green_rest = plus(add(weigh(y_cb, 42, -54), weigh(y_cr, 0, 120)), 19635);
        const auto green = add(weigh(y_cr, 1, -1), shift_right_unsigned(green_rest, 8));
        const auto blue = add(plus(weigh(y_cb, 1, 2), -288), shift_right(plus(weigh(y_cb, 43, 29), 33), 8));

        const auto even_bytes =
            order == rgb_order::rgb ? pack_to_unsigned_bytes(red, blue) : pack_to_unsigned_bytes(blue, red);
        const auto odd_bytes = pack_to_unsigned_bytes(green, alpha != nullptr ? load_widened(alpha + i) : words(255));
        const auto fronts = zip_low_bytes(even_bytes, odd_bytes);
        const auto backs = zip_high_bytes(even_bytes, odd_bytes);
        store_pairs(dst + 4 * i, zip_low(fronts, backs), zip_high(fronts, backs));
    }
}

}  // namespace

namespace avx2 {

bool rgb_groups_to_uyvy(rgb_order order, const uint8_t* src, uint8_t* dst, uint8_t* alpha, int64_t count);
void uyvy_groups_to_rgb(rgb_order order, const uint8_t* src, const uint8_t* alpha, uint8_t* dst, int64_t count);

}  // namespace avx2
}  // namespace Vellumcore::ZEM
