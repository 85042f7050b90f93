// The scaler's arithmetic byte by byte, to check the vector code against.
#include "convert/plain_scaler.h"

namespace Vellumcore::ZEM::test {
namespace {

// Rounds halves up, as the SSE byte average does: 1 and 2 give 2. Nested averages therefore depend
// on their order.
int average(int a, int b) {
    return (a + b + 1) >> 1;
}

// Blends in 64ths and drops the remainder: 10 and 20 at phase 16 give 800 >> 6 = 12.
int mix(int a, int b, int64_t phase) {
    return static_cast<int>((a * (64 - phase) + b * phase) >> 6);
}

// Gives the source position of an output in 16.16 fixed point, with the centres of both ranges
// aligned. Going from 240 to 480 starts at -16384 and steps by 32768. Start and step are each
// truncated before the index is applied, so the error of the step grows with the index.
int64_t position(int from, int to, int index) {
    if (from == to) return int64_t{index} << 16;
    const float inverse = 1.0F / static_cast<float>(to);
    return static_cast<int64_t>(static_cast<float>(from - to) * 0.5F * inverse * 65536.0F) +
           index * static_cast<int64_t>(static_cast<float>(from) * inverse * 65536.0F);
}

class plain_scaler {
public:
    plain_scaler(const bytes& src, int pixel_bytes, scaling sizes) : src_(src), uyvy_(pixel_bytes == 2), s_(sizes) {}

    int output(int y, int i) const {
        // UYVY widths are compared after rounding down to an even number: a source of 10 counts as
        // halved at width 4, not 5.
        const int even = uyvy_ ? ~1 : ~0;
        if (s_.dw == (s_.sw / 2 & even) && s_.dh == s_.sh / 2) return halved(y, i);
        if (s_.dw == (2 * s_.sw / 3 & even) && s_.dh == 2 * s_.sh / 3) return two_thirds(y, i);
        const int64_t p = position(s_.sh, s_.dh, y);
        // Rows placed before the first input row are not interpolated but filled with black, which
        // is 128 and 16 in UYVY and 0 in a plane.
        if (p < 0) return !uyvy_ ? 0 : i % 2 == 0 ? 128 : 16;
        const int upper = static_cast<int>(p >> 16);
        return mix(filtered(upper, i), filtered(std::min(upper + 1, s_.sh - 1), i), p >> 10 & 63);
    }

private:
    // Whatever lies after a row must have no weight, but for the V that half a pair of pixels at the end of an odd
    // UYVY row borrows from the pair before it.
    int at(int y, int64_t i) const {
        const int row_bytes = uyvy_ ? 2 * s_.sw : s_.sw;
        if (uyvy_ && i == row_bytes && i % 4 == 2) return at(y, i - 4);
        // The filler lies far outside the range of a byte.
        return i < row_bytes ? src_.at(y * row_bytes + i) : 1 << 20;
    }

    int halved(int y, int i) const {
        const auto column = [&](int x) { return average(at(2 * y, x), at(2 * y + 1, x)); };
        if (!uyvy_) return average(column(2 * i), column(2 * i + 1));
        // Eight source bytes become four: each chroma averages with its like four bytes on, each
        // luma with its neighbour two bytes on.
        constexpr int pairs[4][2] = {{0, 4}, {1, 3}, {2, 6}, {5, 7}};
        return average(column(i / 4 * 8 + pairs[i % 4][0]), column(i / 4 * 8 + pairs[i % 4][1]));
    }

    int two_thirds(int y, int i) const {
        // Three source rows make two. The outer row, 0 or 2 of the three, weighs about three
        // quarters and the middle one a quarter.
        const int outer = y / 2 * 3 + y % 2 * 2;
        const auto column = [&](int x) { return average(at(outer, x), average(at(outer, x), at(y / 2 * 3 + 1, x))); };
        if (!uyvy_) return mix(column(i / 2 * 3 + i % 2), column(i / 2 * 3 + i % 2 + 1), i % 2 == 0 ? 16 : 48);
        constexpr int taps[8][3] = {{0, 4, 8},  {1, 3, 16}, {2, 6, 8},   {3, 5, 48},
                                    {4, 8, 40}, {7, 9, 16}, {6, 10, 40}, {9, 11, 48}};
        const auto [first, second, phase] = taps[i % 8];
        return mix(column(i / 8 * 12 + first), column(i / 8 * 12 + second), phase);
    }

    int64_t across(int pixel) const {
        // The upper limit is one step below the last pixel. With `sw` 10 it is 589823, which is
        // pixel 8 at phase 63, so the right-hand neighbour still exists.
        return std::max<int64_t>(0, std::min(position(s_.sw, s_.dw, pixel), (int64_t{s_.sw} << 16) - 0x10001));
    }

    int filtered(int y, int i) const {
        if (s_.sw == s_.dw) return at(y, i);
        if (!uyvy_) {
            const int64_t p = across(i), x = p >> 16, base = across(i & ~3) >> 16;
            // Four outputs share a window of 16 bytes starting at `base`. Once the right-hand
            // neighbour falls outside it, byte 15 is used unmixed.
            return x - base > 14 ? at(y, base + 15) : mix(at(y, x), at(y, x + 1), p >> 10 & 63);
        }
        const int64_t first = across(i / 4 * 2), base = 2 * (first >> 16) & ~3;
        if (i % 2 == 0) {
            // Chroma samples lie two pixels apart, so the phase is taken one bit higher: 1.5
            // pixels is 98304, and >> 11 gives 48 of 64.
            const int64_t c = std::min(first, int64_t{s_.sw - 2} << 16);
            return mix(at(y, base + i % 4), at(y, base + i % 4 + 4), c >> 11 & 63);
        }
        const int64_t p = across(i / 2), x = p >> 16;
        return 2 * x - base > 12 ? at(y, base + 15) : mix(at(y, 2 * x + 1), at(y, 2 * x + 3), p >> 10 & 63);
    }

    const bytes& src_;
    bool uyvy_;
    scaling s_;
};

}  // namespace

bytes plain_scale(const bytes& src, int pixel_bytes, scaling sizes) {
    const plain_scaler scaler(src, pixel_bytes, sizes);
    bytes result;
    for (int y = 0; y < sizes.dh; ++y) {
        for (int i = 0; i < sizes.dw * pixel_bytes; ++i) result.push_back(scaler.output(y, i));
    }
    return result;
}

}  // namespace Vellumcore::ZEM::test
