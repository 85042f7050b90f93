// The alignment tests and the single-vector copies.
#include "convert/aligned_moves.h"

#include <gtest/gtest.h>

#include "convert/test_plane.h"
#include "support/cpu_levels.h"

namespace Vellumcore::ZEM::test {
namespace {

// The stride counts as well as the pointer: 1928 leaves 8 over a multiple of 16. An address 16
// bytes into the plane suits 16-byte vectors but not the 32-byte ones of AVX2.
TEST(aligned_moves, alignment_counts_the_pointer_the_stride_and_the_processor) {
    alignas(32) const uint8_t plane[32]{};
    at_each_cpu_level([&](cpu_level) {
        EXPECT_TRUE(is_simd_aligned(plane, -1920));
        EXPECT_FALSE(is_simd_aligned(plane, 1928));
        EXPECT_EQ(is_simd_aligned(plane + 16, 1920), !cpu_has_avx2());
    });
    EXPECT_TRUE(is_aligned16(16, 48));
    EXPECT_FALSE(is_aligned16(16, 8));
}

// Sixteen bytes land at 1 to 16 and eight at 17 to 24, so bytes 0 and 25 must stay zero.
TEST(aligned_moves, copies_write_their_bytes_and_no_others) {
    const __m128i sevens = _mm_set1_epi8(7);
    __m128i streamed{};
    bytes row(26);
    copy16_stream_dst(&streamed, &sevens);
    copy16_unaligned_dst(&row[1], &streamed);
    copy8_from_aligned(&row[17], &streamed);

    bytes expected(26, 7);
    expected.front() = expected.back() = 0;
    EXPECT_EQ(row, expected);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
