// The vector operations of the conversion kernels, over one 16-byte lane (SSSE3) or two (AVX2).
//
// A kernel is written for one lane. Given two, it does two neighbouring steps at once, and only its loads and stores
// know the difference.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "convert/vector_moves.h"

namespace Vellumcore::ZEM {

#ifndef __AVX2__

struct ssse3_lanes {
    using vector = __m128i;
    static constexpr int64_t count = 1;

    static vector repeat(__m128i lane) { return lane; }
    static vector words(int value) { return _mm_set1_epi16(static_cast<int16_t>(value)); }
    static vector load(const uint8_t* src) { return load16(src); }
    static void store(uint8_t* dst, vector value) { store16(dst, value); }

    // Each lane from an address of its own.
    static vector load_apart(const uint8_t* first, const uint8_t* /*second*/) { return load16(first); }

    // Eight bytes a lane, each in a word of its own.
    static vector load_widened(const uint8_t* src) { return _mm_unpacklo_epi8(load8(src), _mm_setzero_si128()); }

    // The first eight bytes of each lane.
    static void store_halves(uint8_t* dst, vector value) { store8(dst, value); }

    // Thirty-two bytes a lane: its part of `low`, then its part of `high`.
    static void store_pairs(uint8_t* dst, vector low, vector high) {
        store16(dst, low);
        store16(dst + vector_bytes, high);
    }

    static vector shuffle(vector bytes, vector order) { return _mm_shuffle_epi8(bytes, order); }
    static vector multiply_add(vector unsigned_bytes, vector signed_bytes) {
        return _mm_maddubs_epi16(unsigned_bytes, signed_bytes);
    }
    static vector add(vector a, vector b) { return _mm_add_epi16(a, b); }
    static vector add_neighbours(vector a, vector b) { return _mm_hadd_epi16(a, b); }
    static vector shift_signed(vector words, int bits) { return _mm_srai_epi16(words, bits); }
    static vector shift_unsigned(vector words, int bits) { return _mm_srli_epi16(words, bits); }
    static vector pack(vector low, vector high) { return _mm_packus_epi16(low, high); }
    static vector zip_low_bytes(vector a, vector b) { return _mm_unpacklo_epi8(a, b); }
    static vector zip_high_bytes(vector a, vector b) { return _mm_unpackhi_epi8(a, b); }
    static vector zip_low_words(vector a, vector b) { return _mm_unpacklo_epi16(a, b); }
    static vector zip_high_words(vector a, vector b) { return _mm_unpackhi_epi16(a, b); }

    // The low half of each lane from `low`, the high half from `high`.
    static vector join_halves(vector low, vector high) {
        return _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(high), _mm_castsi128_pd(low)));
    }

    static bool is_all_ones(vector value) { return _mm_movemask_epi8(_mm_cmpeq_epi8(value, ~vector{})) == 0xFFFF; }
};

#else

namespace {

struct avx2_lanes {
    using vector = __m256i;
    static constexpr int64_t count = 2;

    static vector repeat(__m128i lane) { return _mm256_broadcastsi128_si256(lane); }
    static vector load(const uint8_t* src) { return _mm256_loadu_si256(reinterpret_cast<const vector*>(src)); }
    static void store(uint8_t* dst, vector value) { _mm256_storeu_si256(reinterpret_cast<vector*>(dst), value); }

    // Not _mm256_set1_epi16: short of registers, GCC 12 builds such a constant anew in every round of a loop.
    static vector words(int value) { return _mm256_broadcastw_epi16(_mm_cvtsi32_si128(value)); }

    static vector load_apart(const uint8_t* first, const uint8_t* second) {
        return _mm256_set_m128i(load16(second), load16(first));
    }

    static vector load_widened(const uint8_t* src) { return _mm256_cvtepu8_epi16(load16(src)); }

    static void store_halves(uint8_t* dst, vector value) {
        store16(dst, _mm256_castsi256_si128(_mm256_permute4x64_epi64(value, 0x08)));
    }

    static void store_pairs(uint8_t* dst, vector low, vector high) {
        store(dst, _mm256_permute2x128_si256(low, high, 0x20));
        store(dst + sizeof(vector), _mm256_permute2x128_si256(low, high, 0x31));
    }

    static vector shuffle(vector bytes, vector order) { return _mm256_shuffle_epi8(bytes, order); }
    static vector multiply_add(vector unsigned_bytes, vector signed_bytes) {
        return _mm256_maddubs_epi16(unsigned_bytes, signed_bytes);
    }
    static vector add(vector a, vector b) { return _mm256_add_epi16(a, b); }
    static vector add_neighbours(vector a, vector b) { return _mm256_hadd_epi16(a, b); }
    static vector shift_signed(vector words, int bits) { return _mm256_srai_epi16(words, bits); }
    static vector shift_unsigned(vector words, int bits) { return _mm256_srli_epi16(words, bits); }
    static vector pack(vector low, vector high) { return _mm256_packus_epi16(low, high); }
    static vector zip_low_bytes(vector a, vector b) { return _mm256_unpacklo_epi8(a, b); }
    static vector zip_high_bytes(vector a, vector b) { return _mm256_unpackhi_epi8(a, b); }
    static vector zip_low_words(vector a, vector b) { return _mm256_unpacklo_epi16(a, b); }
    static vector zip_high_words(vector a, vector b) { return _mm256_unpackhi_epi16(a, b); }
    static vector join_halves(vector low, vector high) { return _mm256_blend_epi32(low, high, 0xCC); }
    static bool is_all_ones(vector value) { return _mm256_testc_si256(value, ~vector{}) != 0; }
};

}  // namespace

#endif

// The two bytes of every word, signed or unsigned.
template <class Lanes>
typename Lanes::vector byte_pairs_of(int first, int second) {
    return Lanes::words((first & 0xFF) | (second & 0xFF) << 8);
}

}  // namespace Vellumcore::ZEM
