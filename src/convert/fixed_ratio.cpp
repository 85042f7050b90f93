// The scaler's fast paths. Each rounds in its own way, and neither as the general path does.
#include "convert/fixed_ratio.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "convert/filter_step.h"

namespace Vellumcore::ZEM {
namespace {

using byte_pattern = std::array<uint8_t, vector_bytes>;

// Byte i of the first half and byte i of the second name the two bytes that are averaged into output i.
constexpr byte_pattern scale_2to1_plane8_pairing{0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};
constexpr byte_pattern scale_2to1_uyvy_pairing{0, 1, 2, 5, 8, 9, 10, 13, 4, 3, 6, 7, 12, 11, 14, 15};

// The two bytes, out of twelve, that make each of eight outputs, and their weights.
constexpr byte_pattern scale_3to2_plane8_gather{0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11};
constexpr byte_pattern scale_3to2_plane8_weights{48, 16, 16, 48, 48, 16, 16, 48, 48, 16, 16, 48, 48, 16, 16, 48};
constexpr byte_pattern scale_3to2_uyvy_gather{0, 4, 1, 3, 2, 6, 3, 5, 4, 8, 7, 9, 6, 10, 9, 11};
constexpr byte_pattern scale_3to2_uyvy_weights{56, 8, 48, 16, 56, 8, 16, 48, 24, 40, 48, 16, 24, 40, 16, 48};

// Makes a row 16 bytes at a time, each from `step_bytes` bytes of two source rows.
template <int step_bytes, class Step>
void reduce_row(plane_format format, const uint8_t* a, const uint8_t* b, int64_t source_bytes, uint8_t* dst,
                int64_t row_bytes, Step step) {
    for (; row_bytes >= vector_bytes; row_bytes -= vector_bytes, source_bytes -= step_bytes) {
        store16(dst, step(a, b));
        a += step_bytes;
        b += step_bytes;
        dst += vector_bytes;
    }
    if (row_bytes == 0) return;

    std::array<uint8_t, step_bytes> a_end{};
    std::array<uint8_t, step_bytes> b_end{};
    const int64_t rest = std::min<int64_t>(source_bytes, step_bytes);
    std::memcpy(a_end.data(), a, rest);
    std::memcpy(b_end.data(), b, rest);
    // An odd UYVY row ends in half a pair of pixels, which borrows the V of the pair before it.
    if (format == plane_format::uyvy && rest % 4 == 2 && rest > 4) {
        a_end[rest] = a_end[rest - 4];
        b_end[rest] = b_end[rest - 4];
    }
    store_tail(dst, step(a_end.data(), b_end.data()), row_bytes);
}

}  // namespace

// The rows are averaged first and the pairs second, both rounding up.
void scale_2to1(plane_format format, const source_plane& src, const target_plane& dst) {
    const bool uyvy = format == plane_format::uyvy;
    const __m128i pairing = load16((uyvy ? scale_2to1_uyvy_pairing : scale_2to1_plane8_pairing).data());
    const auto step = [pairing](const uint8_t* upper, const uint8_t* lower) {
        const auto paired = [&](int at) {
            return _mm_shuffle_epi8(_mm_avg_epu8(load16(upper + at), load16(lower + at)), pairing);
        };
        const __m128i left = paired(0);
        const __m128i right = paired(vector_bytes);
        return _mm_avg_epu8(_mm_unpacklo_epi64(left, right), _mm_unpackhi_epi64(left, right));
    };

    for (int64_t y = 0; y < dst.height; ++y) {
        reduce_row<32>(format, src.row(2 * y), src.row(2 * y + 1), row_bytes_of(format, src.width), dst.row(y),
                       row_bytes_of(format, dst.width), step);
    }
}

// Of three source rows, the outer two each make a row, with a quarter of the middle one mixed in by two averages that
// round up. The mix along the row truncates.
void scale_3to2(plane_format format, const source_plane& src, const target_plane& dst) {
    const bool uyvy = format == plane_format::uyvy;
    const __m128i weights = load16((uyvy ? scale_3to2_uyvy_weights : scale_3to2_plane8_weights).data());
    const __m128i left_gather = load16((uyvy ? scale_3to2_uyvy_gather : scale_3to2_plane8_gather).data());
    // Bytes 12 to 23 are loaded from byte 8, so that the load ends where the step does.
    const __m128i right_gather = _mm_add_epi8(left_gather, _mm_set1_epi8(4));
    const auto step = [=](const uint8_t* outer, const uint8_t* middle) {
        const auto half = [&](int at, __m128i gather) {
            const __m128i nearest = load16(outer + at);
            const __m128i mixed = _mm_avg_epu8(nearest, _mm_avg_epu8(nearest, load16(middle + at)));
            return mix_pairs(_mm_shuffle_epi8(mixed, gather), weights);
        };
        return _mm_packus_epi16(half(0, left_gather), half(8, right_gather));
    };

    for (int64_t y = 0; y < dst.height; ++y) {
        const int64_t middle = y / 2 * 3 + 1;
        reduce_row<24>(format, src.row(y % 2 == 0 ? middle - 1 : middle + 1), src.row(middle),
                       row_bytes_of(format, src.width), dst.row(y), row_bytes_of(format, dst.width), step);
    }
}

}  // namespace Vellumcore::ZEM
