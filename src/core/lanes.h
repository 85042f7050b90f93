// vector operations over as many 16-byte lanes as the including file is compiled for: one with SSSE3, two with AVX2.
//
// A kernel is written for one lane. Given two it does two neighbouring steps at once, and only its loads and stores
// know the difference. All of this has internal linkage, which keeps the wide copies away from baseline code.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace Vellumcore::ZEM::lanes {
namespace {

#ifdef __AVX2__
#define ZEM_LANES(operation) _mm256_##operation
using vector = __m256i;

inline vector load(const void* from) {
    return _mm256_loadu_si256(static_cast<const vector*>(from));
}
inline void store(void* to, vector value) {
    _mm256_storeu_si256(static_cast<vector*>(to), value);
}
// The same 16 bytes in each lane.
inline vector load_repeated(const void* from) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(from)));
}
// Eight bytes for each lane, each in a word of its own.
inline vector load_widened(const void* from) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(static_cast<const __m128i*>(from)));
}
// Each lane from an address of its own.
inline vector load_apart(const void* first, const void* second) {
    return _mm256_loadu2_m128i(static_cast<const __m128i*>(second), static_cast<const __m128i*>(first));
}
// Each lane to an address of its own, `distance` bytes apart.
inline void store_apart(uint8_t* to, int distance, vector value) {
    _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(to + distance), reinterpret_cast<__m128i*>(to), value);
}
// The first eight bytes of each lane side by side at `to`, and the last eight likewise 16 bytes further on.
inline void store_two_lines(uint8_t* to, vector value) {
    store(to, _mm256_permute4x64_epi64(value, 0xD8));
}
// The first eight bytes of each lane, side by side.
inline void store_halves(uint8_t* to, vector value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(_mm256_permute4x64_epi64(value, 0x08)));
}
// Thirty-two bytes for each lane: its part of `low`, then its part of `high`.
inline void store_pairs(uint8_t* to, vector low, vector high) {
    store(to, _mm256_permute2x128_si256(low, high, 0x20));
    store(to + 32, _mm256_permute2x128_si256(low, high, 0x31));
}
// The low half of each lane from `low`, the high half from `high`.
inline vector join_halves(vector low, vector high) {
    return _mm256_blend_epi32(low, high, 0xCC);
}
// Like `all`, whose result GCC 12 builds anew in every round of a loop that is short of registers.
inline vector words(int word) {
    return _mm256_broadcastw_epi16(_mm_cvtsi32_si128(word));
}
#else
#define ZEM_LANES(operation) _mm_##operation
using vector = __m128i;

inline vector load(const void* from) {
    return _mm_loadu_si128(static_cast<const vector*>(from));
}
inline void store(void* to, vector value) {
    _mm_storeu_si128(static_cast<vector*>(to), value);
}
inline vector load_repeated(const void* from) {
    return load(from);
}
inline vector load_widened(const void* from) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(static_cast<const vector*>(from)), vector{});
}
inline vector load_apart(const void* first, const void* /*second*/) {
    return load(first);
}
inline void store_apart(uint8_t* to, int /*distance*/, vector value) {
    store(to, value);
}
inline void store_two_lines(uint8_t* to, vector value) {
    _mm_storel_epi64(reinterpret_cast<vector*>(to), value);
    _mm_storel_epi64(reinterpret_cast<vector*>(to + 16), _mm_unpackhi_epi64(value, value));
}
inline void store_halves(uint8_t* to, vector value) {
    _mm_storeu_si64(to, value);
}
inline void store_pairs(uint8_t* to, vector low, vector high) {
    store(to, low);
    store(to + 16, high);
}
inline vector join_halves(vector low, vector high) {
    return _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(high), _mm_castsi128_pd(low)));
}
inline vector words(int word) {
    return _mm_set1_epi16(static_cast<int16_t>(word));
}
#endif

inline constexpr int count = sizeof(vector) / 16;

// On signed 16-bit words, unless the name says otherwise.
inline vector all(int16_t word) {
    return ZEM_LANES(set1_epi16)(word);
}
inline vector add(vector a, vector b) {
    return ZEM_LANES(add_epi16)(a, b);
}
// The four sums of neighbouring words of `a`, then those of `b`.
inline vector add_neighbours(vector a, vector b) {
    return ZEM_LANES(hadd_epi16)(a, b);
}
inline vector subtract(vector a, vector b) {
    return ZEM_LANES(sub_epi16)(a, b);
}
inline vector shift_left(vector a, int bits) {
    return ZEM_LANES(slli_epi16)(a, bits);
}
inline vector shift_right(vector a, int bits) {
    return ZEM_LANES(srai_epi16)(a, bits);
}
inline vector shift_right_unsigned(vector a, int bits) {
    return ZEM_LANES(srli_epi16)(a, bits);
}
// a * b >> 16
inline vector multiply_high(vector a, vector b) {
    return ZEM_LANES(mulhi_epi16)(a, b);
}
// a * b + 16384 >> 15
inline vector multiply_rounded(vector a, vector b) {
    return ZEM_LANES(mulhrs_epi16)(a, b);
}
// The 32-bit sums of neighbouring products.
inline vector multiply_add(vector a, vector b) {
    return ZEM_LANES(madd_epi16)(a, b);
}
// The 16-bit sums of neighbouring products.
inline vector multiply_add_bytes(vector unsigned_bytes, vector signed_bytes) {
    return ZEM_LANES(maddubs_epi16)(unsigned_bytes, signed_bytes);
}
inline vector add_32(vector a, vector b) {
    return ZEM_LANES(add_epi32)(a, b);
}
inline vector shift_right_32(vector a, int bits) {
    return ZEM_LANES(srai_epi32)(a, bits);
}
inline vector zip_low_bytes(vector a, vector b) {
    return ZEM_LANES(unpacklo_epi8)(a, b);
}
inline vector zip_high_bytes(vector a, vector b) {
    return ZEM_LANES(unpackhi_epi8)(a, b);
}
inline vector zip_low(vector a, vector b) {
    return ZEM_LANES(unpacklo_epi16)(a, b);
}
inline vector zip_high(vector a, vector b) {
    return ZEM_LANES(unpackhi_epi16)(a, b);
}
inline vector zip_low_32(vector a, vector b) {
    return ZEM_LANES(unpacklo_epi32)(a, b);
}
inline vector swap_halves(vector a) {
    return ZEM_LANES(shuffle_epi32)(a, 0x4E);
}
// Both saturate.
inline vector pack_to_words(vector low, vector high) {
    return ZEM_LANES(packs_epi32)(low, high);
}
inline vector pack_to_signed_bytes(vector low, vector high) {
    return ZEM_LANES(packs_epi16)(low, high);
}
inline vector shuffle_bytes(vector bytes, vector order) {
    return ZEM_LANES(shuffle_epi8)(bytes, order);
}
// Sixteen bits for each lane.
inline uint32_t zero_bytes(vector a) {
    return ZEM_LANES(movemask_epi8)(ZEM_LANES(cmpeq_epi8)(a, vector{}));
}
inline bool is_all_ones(vector a) {
    return zero_bytes(~a) == zero_bytes(vector{});
}

// The same two bytes, signed or unsigned, in every word.
inline vector byte_pairs_of(int first, int second) {
    return words((first & 0xFF) | (second & 0xFF) << 8);
}
inline vector all_32(int32_t value) {
    return ZEM_LANES(set1_epi32)(value);
}
// One of a lane's four 32-bit values in all four places.
template <int index>
vector repeat_32(vector a) {
    return ZEM_LANES(shuffle_epi32)(a, index * 0x55);
}
inline vector subtract_32(vector a, vector b) {
    return ZEM_LANES(sub_epi32)(a, b);
}
inline vector multiply_low(vector a, vector b) {
    return ZEM_LANES(mullo_epi16)(a, b);
}
inline vector add_saturated(vector a, vector b) {
    return ZEM_LANES(adds_epi16)(a, b);
}
inline vector subtract_saturated(vector a, vector b) {
    return ZEM_LANES(subs_epi16)(a, b);
}
inline vector pack_to_unsigned_bytes(vector low, vector high) {
    return ZEM_LANES(packus_epi16)(low, high);
}

#undef ZEM_LANES

}  // namespace
}  // namespace Vellumcore::ZEM::lanes
