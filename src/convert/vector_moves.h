// Loads, stores and copies of up to one 16-byte vector.
#pragma once

#include <tmmintrin.h>

#include <cstdint>
#include <cstring>

namespace Vellumcore::ZEM {

constexpr int vector_bytes = 16;

// Static, so that the copies compiled for AVX2 stay inside their own files.

static inline __m128i load16(const uint8_t* src) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
}

static inline void store16(uint8_t* dst, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), value);
}

static inline void store8(uint8_t* dst, __m128i value) {
    _mm_storeu_si64(dst, value);
}

// Reads `count` bytes, 0 to 16, and no more. The rest of the result is zero.
static inline __m128i load_tail(const uint8_t* src, int64_t count) {
    __m128i value = _mm_setzero_si128();
    std::memcpy(&value, src, count);
    return value;
}

// Writes the first `count` bytes, 0 to 16, and no more.
static inline void store_tail(uint8_t* dst, __m128i value, int64_t count) {
    std::memcpy(dst, &value, count);
}

// A hint only: it cannot fault, wherever it points.
static inline void prefetch_ahead(const uint8_t* src) {
    constexpr uintptr_t distance = 512;
    // Added as an integer, because a pointer may not leave its picture.
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(src) + distance), _MM_HINT_T0);
}

}  // namespace Vellumcore::ZEM
