// The test card, worked out in floating point from the definition of BT.709.

#include "support/test_card.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vellumcore::ZEM::test {

namespace {

struct colour {
    double y, cb, cr, alpha;
};

colour sharp_colour(int x, int y) {
    const int odd = y % 2;
    return {50 + 0.8 * x + 0.5 * y + 50 * odd, 105 + 0.2 * x, 150 - 0.3 * y, 30 + 1.5 * x + 80 * odd};
}

colour colour_at(const test_card& card, int x, int y) {
    colour result = sharp_colour(x, y);
    if (card.blended) {
        const colour above = sharp_colour(x, std::max(y - 1, 0));
        const colour below = sharp_colour(x, std::min(y + 1, card.height - 1));
        result.y = (above.y + 2 * result.y + below.y) / 4;
        result.alpha = (above.alpha + 2 * result.alpha + below.alpha) / 4;
    }
    if (card.opaque) result.alpha = 255;
    return result;
}

uint8_t byte_of(double value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

bool is_field(const test_card& card) {
    return card.frame_format >= ZEMlib_frame_format_field_0;
}
bool is_yuv(const test_card& card) {
    return card.fourcc == ZEMlib_fourcc_UYVY || card.fourcc == ZEMlib_fourcc_UYVA;
}

void append_rgb(std::vector<uint8_t>& bytes, uint32_t fourcc, const colour& pixel) {
    const double luma = 1.1644 * (pixel.y - 16), cb = pixel.cb - 128, cr = pixel.cr - 128;
    const uint8_t red = byte_of(luma + 1.7927 * cr), blue = byte_of(luma + 2.1124 * cb);
    const bool blue_first = fourcc == ZEMlib_fourcc_BGRA || fourcc == ZEMlib_fourcc_BGRX;
    const bool has_alpha = fourcc == ZEMlib_fourcc_BGRA || fourcc == ZEMlib_fourcc_RGBA;
    bytes.insert(bytes.end(), {blue_first ? blue : red, byte_of(luma - 0.2132 * cb - 0.5329 * cr),
                               blue_first ? red : blue, byte_of(has_alpha ? pixel.alpha : 255)});
}

}  // namespace

int test_card::rows() const {
    return is_field(*this) ? height / 2 : height;
}

int test_card::row_bytes() const {
    return width * (is_yuv(*this) ? 2 : 4);
}

std::vector<uint8_t> test_card::pixels() const {
    std::vector<uint8_t> bytes, alpha;
    for (int row = 0; row < rows(); ++row) {
        const int y = is_field(*this) ? 2 * row + frame_format - ZEMlib_frame_format_field_0 : row;
        for (int x = 0; x < width; ++x) {
            const colour pixel = colour_at(*this, x, y);
            if (is_yuv(*this)) {
                bytes.insert(bytes.end(), {byte_of(x % 2 == 0 ? pixel.cb : pixel.cr), byte_of(pixel.y)});
            } else {
                append_rgb(bytes, fourcc, pixel);
            }
            if (fourcc == ZEMlib_fourcc_UYVA) alpha.push_back(byte_of(pixel.alpha));
        }
    }
    bytes.insert(bytes.end(), alpha.begin(), alpha.end());
    return bytes;
}

int test_card::distance_to(const uint8_t* received) const {
    int largest = 0;
    for (const uint8_t expected : pixels()) largest = std::max(largest, std::abs(expected - *received++));
    return largest;
}

}  // namespace Vellumcore::ZEM::test
