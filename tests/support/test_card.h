// A picture that shows where each of its pixels belongs. It is smooth enough to survive coding, its even and odd rows
// differ plainly, and so do its red and blue.
#pragma once

#include <cstdint>
#include <vector>

#include "zem/zem.h"

namespace Vellumcore::ZEM::test {

// Good for sizes up to about 80 x 50.
struct test_card {
    int width;
    int height;  // Of the whole frame.
    uint32_t fourcc;
    int32_t frame_format = ZEMlib_frame_format_progressive;  // A field has every other row of the card.
    bool opaque = false;
    bool blended = false;

    int rows() const;
    int row_bytes() const;

    // Packed rows, and for UYVA the alpha plane after them.
    std::vector<uint8_t> pixels() const;

    // The largest difference between `pixels` and the same number of bytes at `received`.
    int distance_to(const uint8_t* received) const;
};

// What coding and two colour conversions may change a byte by. Any mix-up of rows or channels changes it by far more.
constexpr int card_tolerance = 9;

}  // namespace Vellumcore::ZEM::test
