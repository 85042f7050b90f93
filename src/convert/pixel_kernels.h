// The colour arithmetic, on whole groups of eight pixels a lane.
#pragma once

#include <cstdint>

#include "convert/lanes.h"

namespace Vellumcore::ZEM {

constexpr int64_t group_pixels = 8;

// The byte order of a 32-bit pixel. Its fourth byte is alpha, or unused.
enum class rgb_order { bgr, rgb };

struct rgb_weights {
    int red;
    int green;
    int blue;
};

// The weights laid over the bytes of two neighbouring pixels, with 0 for their fourth bytes.
template <class Lanes>
typename Lanes::vector pixel_pair_weights(rgb_order order, rgb_weights first, rgb_weights second) {
    const auto bytes = [order](rgb_weights weights) {
        const int low = order == rgb_order::rgb ? weights.red : weights.blue;
        const int high = order == rgb_order::rgb ? weights.blue : weights.red;
        return (low & 0xFF) | (weights.green & 0xFF) << 8 | (high & 0xFF) << 16;
    };
    return Lanes::repeat(_mm_setr_epi32(bytes(first), bytes(second), bytes(first), bytes(second)));
}

// Y  = ( 47 R + 157 G +  16 B >> 8) + 16     of every pixel
// Cb = (-26 R -  87 G + 112 B >> 8) + 128    of the first pixel of a pair
// Cr = (112 R - 102 G -  10 B >> 8) + 128    of the second
//
// `count` is a multiple of the pixels of one step, and `alpha` may be null. Returns whether all alpha written was 255.
template <class Lanes>
bool rgb_groups_to_uyvy(rgb_order order, const uint8_t* src, uint8_t* dst, uint8_t* alpha, int64_t count) {
    using L = Lanes;
    const auto luma_weights = pixel_pair_weights<L>(order, {47, 157, 16}, {47, 157, 16});
    const auto chroma_weights = pixel_pair_weights<L>(order, {-26, -87, 112}, {112, -102, -10});
    // 157 is no signed byte, so for luma the pixels are the signed side: lowered by 128, which the offset makes good.
    const auto sign_bits = byte_pairs_of<L>(0x80, 0x80);
    const auto luma_offset = L::words((47 + 157 + 16) * 128 + (16 << 8));
    const auto high_bytes = byte_pairs_of<L>(0, 0xFF);
    const auto chroma_offset = byte_pairs_of<L>(128, 0);
    const auto left_alpha = L::repeat(_mm_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, 3, 7, 11, 15, -1, -1, -1, -1));
    const auto right_alpha = L::repeat(_mm_setr_epi8(-1, -1, -1, -1, 3, 7, 11, 15, -1, -1, -1, -1, 3, 7, 11, 15));

    auto common_alpha = L::words(0xFFFF);
    for (int64_t i = 0; i < count; i += group_pixels * L::count) {
        const uint8_t* pixels = src + 4 * i;
        prefetch_ahead(pixels);
        const auto left = L::load_apart(pixels, pixels + 32);
        const auto right = L::load_apart(pixels + 16, pixels + 48);
        const auto luma = L::add_neighbours(L::multiply_add(luma_weights, left ^ sign_bits),
                                            L::multiply_add(luma_weights, right ^ sign_bits));
        const auto chroma =
            L::add_neighbours(L::multiply_add(left, chroma_weights), L::multiply_add(right, chroma_weights));
        L::store(dst + 2 * i,
                 (L::add(luma, luma_offset) & high_bytes) | (L::shift_unsigned(chroma, 8) ^ chroma_offset));
        if (alpha != nullptr) {
            const auto values = L::shuffle(left, left_alpha) | L::shuffle(right, right_alpha);
            L::store_halves(alpha + i, values);
            common_alpha &= values;
        }
    }
    return L::is_all_ones(common_alpha);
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
template <class Lanes>
void uyvy_groups_to_rgb(rgb_order order, const uint8_t* src, const uint8_t* alpha, uint8_t* dst, int64_t count) {
    using L = Lanes;
    using vector = typename L::vector;
    const auto with_cb = L::repeat(_mm_setr_epi8(1, 0, 3, 0, 5, 4, 7, 4, 9, 8, 11, 8, 13, 12, 15, 12));
    const auto with_cr = L::repeat(_mm_setr_epi8(1, 2, 3, 2, 5, 6, 7, 6, 9, 10, 11, 10, 13, 14, 15, 14));
    const auto weigh = [](vector pairs, int luma, int chroma) {
        return L::multiply_add(pairs, byte_pairs_of<L>(luma, chroma));
    };
    const auto plus = [](vector words, int value) { return L::add(words, L::words(value)); };

    for (int64_t i = 0; i < count; i += group_pixels * L::count) {
        prefetch_ahead(src + 2 * i);
        const auto uyvy = L::load(src + 2 * i);
        const auto y_cb = L::shuffle(uyvy, with_cb);
        const auto y_cr = L::shuffle(uyvy, with_cr);
        const auto red = L::add(plus(weigh(y_cr, 1, 2), -248), L::shift_signed(plus(weigh(y_cr, 42, -53), 248), 8));
        const auto green_rest = plus(L::add(weigh(y_cb, 42, -54), weigh(y_cr, 0, 120)), 19635);
        const auto green = L::add(weigh(y_cr, 1, -1), L::shift_unsigned(green_rest, 8));
        const auto blue = L::add(plus(weigh(y_cb, 1, 2), -288), L::shift_signed(plus(weigh(y_cb, 43, 29), 33), 8));

        const auto even_bytes = order == rgb_order::rgb ? L::pack(red, blue) : L::pack(blue, red);
        const auto odd_bytes = L::pack(green, alpha != nullptr ? L::load_widened(alpha + i) : L::words(255));
        const auto fronts = L::zip_low_bytes(even_bytes, odd_bytes);
        const auto backs = L::zip_high_bytes(even_bytes, odd_bytes);
        L::store_pairs(dst + 4 * i, L::zip_low_words(fronts, backs), L::zip_high_words(fronts, backs));
    }
}

namespace avx2 {

bool rgb_groups_to_uyvy(rgb_order order, const uint8_t* src, uint8_t* dst, uint8_t* alpha, int64_t count);
void uyvy_groups_to_rgb(rgb_order order, const uint8_t* src, const uint8_t* alpha, uint8_t* dst, int64_t count);

}  // namespace avx2
}  // namespace Vellumcore::ZEM
