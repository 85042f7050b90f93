// Vector operations over as many 16-byte lanes as the including file is compiled for: one with SSSE3, two with AVX2.
//
// A lane holds one line of one block, and no operation crosses lanes, so a kernel written with these is one body for
// both widths. They have internal linkage, which keeps the wide copies away from baseline code.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace Vellumcore::ZEM::lanes {
namespace {

#ifdef __AVX2__
#define KVX_LANES(operation) _mm256_##operation
using Vector = __m256i;

inline Vector load(const void* from) {
    return _mm256_loadu_si256(static_cast<const Vector*>(from));
}
inline void store(void* to, Vector value) {
    _mm256_storeu_si256(static_cast<Vector*>(to), value);
}
// The same 16 bytes in each lane.
inline Vector load_repeated(const void* from) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(from)));
}
// Eight bytes for each lane, each in a word of its own.
inline Vector load_widened(const void* from) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(static_cast<const __m128i*>(from)));
}
// Each lane to an address of its own, `distance` bytes apart.
inline void store_apart(uint8_t* to, int distance, Vector value) {
    _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(to + distance), reinterpret_cast<__m128i*>(to), value);
}
// The first eight bytes of each lane side by side at `to`, and the last eight likewise 16 bytes further on.
inline void store_two_lines(uint8_t* to, Vector value) {
    store(to, _mm256_permute4x64_epi64(value, 0xD8));
}
#else
#define KVX_LANES(operation) _mm_##operation
using Vector = __m128i;

inline Vector load(const void* from) {
    return _mm_loadu_si128(static_cast<const Vector*>(from));
}
inline void store(void* to, Vector value) {
    _mm_storeu_si128(static_cast<Vector*>(to), value);
}
inline Vector load_repeated(const void* from) {
    return load(from);
}
inline Vector load_widened(const void* from) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(static_cast<const Vector*>(from)), Vector{});
}
inline void store_apart(uint8_t* to, int /*distance*/, Vector value) {
    store(to, value);
}
inline void store_two_lines(uint8_t* to, Vector value) {
    _mm_storel_epi64(reinterpret_cast<Vector*>(to), value);
    _mm_storel_epi64(reinterpret_cast<Vector*>(to + 16), _mm_unpackhi_epi64(value, value));
}
#endif

inline constexpr int count = sizeof(Vector) / 16;

// On signed 16-bit words, unless the name says otherwise.
inline Vector all(int16_t word) {
    return KVX_LANES(set1_epi16)(word);
}
inline Vector add(Vector a, Vector b) {
    return KVX_LANES(add_epi16)(a, b);
}
inline Vector subtract(Vector a, Vector b) {
    return KVX_LANES(sub_epi16)(a, b);
}
inline Vector shift_left(Vector a, int bits) {
    return KVX_LANES(slli_epi16)(a, bits);
}
inline Vector shift_right(Vector a, int bits) {
    return KVX_LANES(srai_epi16)(a, bits);
}
// a * b >> 16
inline Vector multiply_high(Vector a, Vector b) {
    return KVX_LANES(mulhi_epi16)(a, b);
}
// a * b + 16384 >> 15
inline Vector multiply_rounded(Vector a, Vector b) {
    return KVX_LANES(mulhrs_epi16)(a, b);
}
// The 32-bit sums of neighbouring products.
inline Vector multiply_add(Vector a, Vector b) {
    return KVX_LANES(madd_epi16)(a, b);
}
inline Vector add_32(Vector a, Vector b) {
    return KVX_LANES(add_epi32)(a, b);
}
inline Vector shift_right_32(Vector a, int bits) {
    return KVX_LANES(srai_epi32)(a, bits);
}
inline Vector zip_low_32(Vector a, Vector b) {
    return KVX_LANES(unpacklo_epi32)(a, b);
}
inline Vector swap_halves(Vector a) {
    return KVX_LANES(shuffle_epi32)(a, 0x4E);
}
// Both saturate.
inline Vector pack_to_words(Vector low, Vector high) {
    return KVX_LANES(packs_epi32)(low, high);
}
inline Vector pack_to_signed_bytes(Vector low, Vector high) {
    return KVX_LANES(packs_epi16)(low, high);
}
inline Vector shuffle_bytes(Vector bytes, Vector order) {
    return KVX_LANES(shuffle_epi8)(bytes, order);
}
// Sixteen bits for each lane.
inline uint32_t zero_bytes(Vector a) {
    return KVX_LANES(movemask_epi8)(KVX_LANES(cmpeq_epi8)(a, Vector{}));
}

inline Vector all_32(int32_t value) {
    return KVX_LANES(set1_epi32)(value);
}
// One of a lane's four 32-bit values in all four places.
template <int index>
Vector repeat_32(Vector a) {
    return KVX_LANES(shuffle_epi32)(a, index * 0x55);
}
inline Vector subtract_32(Vector a, Vector b) {
    return KVX_LANES(sub_epi32)(a, b);
}
inline Vector multiply_low(Vector a, Vector b) {
    return KVX_LANES(mullo_epi16)(a, b);
}
inline Vector add_saturated(Vector a, Vector b) {
    return KVX_LANES(adds_epi16)(a, b);
}
inline Vector subtract_saturated(Vector a, Vector b) {
    return KVX_LANES(subs_epi16)(a, b);
}
inline Vector pack_to_unsigned_bytes(Vector low, Vector high) {
    return KVX_LANES(packus_epi16)(low, high);
}

#undef KVX_LANES

}  // namespace
}  // namespace Vellumcore::ZEM::lanes
