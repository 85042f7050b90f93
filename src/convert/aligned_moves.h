// Tests for alignment, and the single-vector copies that rely on it. The copies take their destination first.
#pragma once

#include <cstdint>

#include "convert/vector_moves.h"
#include "core/cpu.h"

namespace Vellumcore::ZEM {

// Whether every row of a plane starts on a boundary of the widest vector that the processor has.
inline bool is_simd_aligned(const void* data, int stride) {
    const uintptr_t unit = cpu_has_avx2() ? 2 * vector_bytes : vector_bytes;
    return (reinterpret_cast<uintptr_t>(data) | static_cast<uintptr_t>(stride)) % unit == 0;
}

constexpr bool is_aligned16(uintptr_t a, uintptr_t b) {
    return (a | b) % vector_bytes == 0;
}

inline void copy16_unaligned_dst(uint8_t* dst, const __m128i* src) {
    store16(dst, _mm_load_si128(src));
}

// Bypasses the cache. The fence makes the bytes visible to other threads before any later store is.
inline void copy16_stream_dst(__m128i* dst, const __m128i* src) {
    _mm_stream_si128(dst, _mm_load_si128(src));
    _mm_sfence();
}

inline void copy8_from_aligned(uint8_t* dst, const __m128i* src) {
    store8(dst, _mm_load_si128(src));
}

}  // namespace Vellumcore::ZEM
