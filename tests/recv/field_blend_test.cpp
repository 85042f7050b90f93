// The field blend against its formula.

#include "recv/field_blend.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/bytes.h"

namespace Vellumcore::ZEM::test {
namespace {

TEST(field_blend, equals_the_plain_formula_and_keeps_to_its_rows) {
    for (const size_t rows : {1, 2, 3, 8}) {
        for (const size_t row_bytes : {1, 15, 16, 17, 70}) {
            const size_t stride = row_bytes + 3;
            std::vector<uint8_t> picture = random_bytes(stride * rows);

            std::vector<uint8_t> expected = picture;
            for (size_t y = 0; y < rows; ++y) {
                for (size_t x = 0; x < row_bytes; ++x) {
                    const int above = picture[(y == 0 ? 0 : y - 1) * stride + x];
                    const int below = picture[std::min(y + 1, rows - 1) * stride + x];
                    const int current = picture[y * stride + x];
                    expected[y * stride + x] = static_cast<uint8_t>((current + (above + below + 1) / 2 + 1) / 2);
                }
            }

            Receive::field_blend_filter(picture.data(), stride, row_bytes, rows);
            EXPECT_EQ(picture, expected) << row_bytes << " x " << rows;
        }
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
