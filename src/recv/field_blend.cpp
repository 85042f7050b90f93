// The vertical low-pass filter that hides the combing of woven fields on a progressive display.
#include "recv/field_blend.h"

#include <emmintrin.h>

#include <vector>

namespace Vellumcore::ZEM::Receive {
namespace {

constexpr size_t vector_bytes = sizeof(__m128i);

uint8_t average(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a + b + 1) >> 1);
}

__m128i load(const uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

void store(uint8_t* bytes, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), value);
}

// Leaves the unfiltered row in `above`, ready for the next one.
void blend_row(uint8_t* above, uint8_t* row, const uint8_t* below, size_t row_bytes) {
    size_t x = 0;
    for (; x + vector_bytes <= row_bytes; x += vector_bytes) {
        const __m128i current = load(row + x);
        store(row + x, _mm_avg_epu8(current, _mm_avg_epu8(load(above + x), load(below + x))));
        store(above + x, current);
    }
    for (; x < row_bytes; ++x) {
        const uint8_t current = row[x];
        row[x] = average(current, average(above[x], below[x]));
        above[x] = current;
    }
}

}  // namespace

void field_blend_filter(uint8_t* picture, size_t stride, size_t row_bytes, size_t rows) {
    if (rows == 0) return;
    std::vector<uint8_t> above(picture, picture + row_bytes);
    for (size_t y = 0; y < rows; ++y) {
        uint8_t* row = picture + y * stride;
        blend_row(above.data(), row, y + 1 < rows ? row + stride : row, row_bytes);
    }
}

}  // namespace Vellumcore::ZEM::Receive
