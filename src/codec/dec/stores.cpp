// Writes a decoded macroblock into a picture, in each of the output layouts.
#include "codec/dec/stores.h"

#include <tmmintrin.h>

#include <array>
#include <cstring>

namespace Vellumcore::ZEM {
namespace {

using Samples = KvxMacroblockSamples;
using Plane = KvxPlane<uint8_t>;

// Turns the samples of one decoded macroblock into picture bytes. The constructor picks a kernel
// by chroma sampling and output layout, and write() gives it a place in the picture. A kernel
// loads 16-byte lines, brings the chroma to one pair for each pixel or for every two, interleaves,
// and stores sixteen full lines. The RGB kernels go by way of an AYUV line and lookup tables.
// Macroblocks that the picture's edge cuts off take a detour through a scratch picture with this
// stride.
constexpr int max_line_bytes = 4 * KvxMacroblockSize;

// Two bytes for each of sixteen pixels.
struct WideLine {
    __m128i left;
    __m128i right;
};

// An aligned load, so the sample lines must lie on 16-byte boundaries.
__m128i load(const Samples& samples, int line) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(samples.lines + line));
}

// Unaligned, because a picture's address and stride can be anything.
void store(uint8_t* to, __m128i bytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
}

void store(uint8_t* to, WideLine line) {
    store(to, line.left);
    store(to + sizeof(__m128i), line.right);
}

// Sixteen lines at once are more than a processor foresees. The address may lie past the picture: it is never read.
void prefetch_ahead(const uint8_t* line) {
    constexpr uintptr_t distance = 128;
    // The sum is done on an integer, since a pointer moved beyond its array would be undefined
    // behaviour. The final 1 announces a write.
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(line) + distance), 1);
}

WideLine interleave_bytes(__m128i even, __m128i odd) {
    return {_mm_unpacklo_epi8(even, odd), _mm_unpackhi_epi8(even, odd)};
}

WideLine interleave_words(__m128i even, __m128i odd) {
    return {_mm_unpacklo_epi16(even, odd), _mm_unpackhi_epi16(even, odd)};
}

// A line of the chroma blocks as eight Cb, Cr pairs.
__m128i load_pairs(const Samples& samples, int line) {
    // The eight Cb samples fill the low half of a line and the eight Cr the high half, so sample i
    // pairs with sample i + 8.
    return _mm_shuffle_epi8(load(samples, line), _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15));
}

// The chroma of line `y` with a Cb, Cr pair for every two pixels. Samples are repeated or dropped, never mixed.
template <KvxChroma chroma>
__m128i chroma_422(const Samples& samples, int y) {
    if constexpr (chroma == KvxChroma::c444) {
        // Keeps columns 0, 2, 4 and 6 of a block pair, which makes four Cb, Cr pairs. The left and
        // right blocks together give the eight pairs of a line. The zeros at the end are filler
        // that the unpack drops.
        const __m128i even_columns = _mm_setr_epi8(0, 8, 2, 10, 4, 12, 6, 14, 0, 0, 0, 0, 0, 0, 0, 0);
        return _mm_unpacklo_epi64(_mm_shuffle_epi8(load(samples, Samples::chroma + y), even_columns),
                                  _mm_shuffle_epi8(load(samples, Samples::right_chroma + y), even_columns));
    }
    return load_pairs(samples, Samples::chroma + (chroma == KvxChroma::c420 ? y / 2 : y));
}

// The same with a pair for every pixel.
template <KvxChroma chroma>
WideLine chroma_444(const Samples& samples, int y) {
    if constexpr (chroma == KvxChroma::c444) {
        return {load_pairs(samples, Samples::chroma + y), load_pairs(samples, Samples::right_chroma + y)};
    }
    // Each pair is doubled, so pixels 0 and 1 share the first pair, 2 and 3 the second.
    const __m128i pairs = chroma_422<chroma>(samples, y);
    return interleave_words(pairs, pairs);
}

template <KvxChroma chroma, KvxColorSpace output>
void store_packed_422(const Samples& samples, Plane first, Plane second) {
#pragma GCC unroll 4
    for (int y = 0; y < KvxMacroblockSize; ++y) {
        prefetch_ahead(first.line(y));
        // In these layouts alone, a 4:2:0 chroma line serves two lines of the same parity: 0 and 2, 1 and 3, and so on.
        const __m128i pairs = chroma_422<chroma>(samples, chroma == KvxChroma::c420 ? y / 4 * 4 + y % 2 * 2 : y);
        const __m128i luma = load(samples, Samples::luma + y);
        store(first.line(y),
              output == KvxColorSpace::yuy2 ? interleave_bytes(luma, pairs) : interleave_bytes(pairs, luma));
        if constexpr (output == KvxColorSpace::uyva) store(second.line(y), load(samples, Samples::alpha + y));
    }
}

template <KvxChroma chroma, KvxColorSpace output>
void store_two_planes(const Samples& samples, Plane first, Plane second) {
    constexpr KvxColorSpaceTraits traits = KvxTraitsOf(output);
    for (int y = 0; y < KvxMacroblockSize; ++y) {
        const __m128i luma = load(samples, Samples::luma + y);
        if constexpr (traits.has_alpha) {
            store(first.line(y), interleave_bytes(luma, load(samples, Samples::alpha + y)));
        } else {
            store(first.line(y), luma);
        }
        if constexpr (traits.second_bytes_per_pixel == 2) {
            store(second.line(y), chroma_444<chroma>(samples, y));
        } else if constexpr (!traits.second_half_height) {
            store(second.line(y), chroma_422<chroma>(samples, y));
        } else if (y % 2 == 0) {
            // The average rounds up: 100 and 103 give 102. With 4:2:0 input both operands are the
            // same chroma line, so it passes unchanged.
            store(second.line(y / 2), _mm_avg_epu8(chroma_422<chroma>(samples, y), chroma_422<chroma>(samples, y + 1)));
        }
    }
}

// Pairing alpha with luma as bytes, then that with Cb, Cr as words, yields the byte order A, Y,
// Cb, Cr. One call writes 64 bytes.
template <KvxChroma chroma>
void store_ayuv_line(const Samples& samples, int y, uint8_t* to) {
    const WideLine alpha_luma = interleave_bytes(load(samples, Samples::alpha + y), load(samples, Samples::luma + y));
    const WideLine pairs = chroma_444<chroma>(samples, y);
    store(to, interleave_words(alpha_luma.left, pairs.left));
    store(to + sizeof(WideLine), interleave_words(alpha_luma.right, pairs.right));
}

template <KvxChroma chroma>
void store_ayuv(const Samples& samples, Plane first, Plane /*second*/) {
    for (int y = 0; y < KvxMacroblockSize; ++y) store_ayuv_line<chroma>(samples, y, first.line(y));
}

// What each value of a sample adds to blue, green and red, in 32nds.
using RgbTable = std::array<std::array<int16_t, 4>, 256>;

// The factors are those of BT.601 for studio levels, in 8192ths.
constexpr RgbTable make_rgb_table(int zero, std::array<int, 3> factors, int rounding) {
    RgbTable table{};
    for (int sample = 0; sample < 256; ++sample) {
        for (size_t i = 0; i < factors.size(); ++i) {
            // Dividing by 256 takes 8192ths to 32nds. The largest sum, for blue, is 8917 + 8200 =
            // 17117, so adding the three tables cannot overflow 16 bits.
            table[sample][i] = static_cast<int16_t>((factors[i] * (sample - zero) >> 8) + rounding);
        }
    }
    return table;
}

// Only luma carries the rounding of 16, half of 32, so it enters each sum once. Luma 235 without
// colour gives 8156 + 16 = 8172, and 8172 >> 5 is 255.
constexpr RgbTable KvxYcbcrToRgbTableY = make_rgb_table(16, {9535, 9535, 9535}, 16);
constexpr RgbTable KvxYcbcrToRgbTableCb = make_rgb_table(128, {16531, -3202, 0}, 0);
constexpr RgbTable KvxYcbcrToRgbTableCr = make_rgb_table(128, {0, -6659, 13074}, 0);

// Two AYUV pixels as 16-bit blue, green, red and 0, not yet clamped.
__m128i two_pixels_to_rgb(const uint8_t* ayuv) {
    const auto look_up = [](const RgbTable& table, const uint8_t* sample) {
        // An entry is eight bytes, so one load fetches all its factors. The same component of the
        // next pixel lies four bytes on.
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&table[sample[0]])),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&table[sample[4]])));
    };
    const __m128i color =
        _mm_add_epi16(look_up(KvxYcbcrToRgbTableCb, ayuv + 2), look_up(KvxYcbcrToRgbTableCr, ayuv + 3));
    return _mm_srai_epi16(_mm_add_epi16(look_up(KvxYcbcrToRgbTableY, ayuv + 1), color), 5);
}

template <KvxChroma chroma, KvxColorSpace output>
void store_rgb(const Samples& samples, Plane first, Plane /*second*/) {
    constexpr size_t four_pixels = 4 * size_t{KvxTraitsOf(output).bytes_per_pixel};
    const __m128i without_alpha = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0);
    for (int y = 0; y < KvxMacroblockSize; ++y) {
        alignas(16) uint8_t ayuv[4][sizeof(__m128i)];
        store_ayuv_line<chroma>(samples, y, reinterpret_cast<uint8_t*>(ayuv));
        uint8_t* to = first.line(y);
        for (const uint8_t* from : ayuv) {
            // Packing clamps to 0 to 255, and the zero fourth word leaves a clear byte where the
            // alpha can go.
            const __m128i bgr = _mm_packus_epi16(two_pixels_to_rgb(from), two_pixels_to_rgb(from + 8));
            // Moves the alpha from the first byte of a pixel to the last and shifts the other
            // three out.
            const __m128i alpha = _mm_slli_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(from)), 24);
            const __m128i pixels =
                output == KvxColorSpace::rgb32 ? _mm_or_si128(bgr, alpha) : _mm_shuffle_epi8(bgr, without_alpha);
            // Without alpha, the vector ends in four filler bytes, which a full 16-byte store
            // would write past these pixels.
            std::memcpy(to, &pixels, four_pixels);
            to += four_pixels;
        }
    }
}

// Indexed by KvxColorSpace.
template <KvxChroma chroma>
constexpr KvxMacroblockStore::Kernel kernels[std::size(KvxColorSpaces)] = {
    nullptr,
    store_two_planes<chroma, KvxColorSpace::nv12>,
    store_two_planes<chroma, KvxColorSpace::nv16>,
    store_two_planes<chroma, KvxColorSpace::nv24>,
    store_two_planes<chroma, KvxColorSpace::ya20>,
    store_two_planes<chroma, KvxColorSpace::ya22>,
    store_two_planes<chroma, KvxColorSpace::ya44>,
    nullptr,
    store_packed_422<chroma, KvxColorSpace::yuy2>,
    store_packed_422<chroma, KvxColorSpace::uyvy>,
    store_packed_422<chroma, KvxColorSpace::uyva>,
    store_ayuv<chroma>,
    store_rgb<chroma, KvxColorSpace::rgb24>,
    store_rgb<chroma, KvxColorSpace::rgb32>,
};

// Indexed by KvxChroma.
constexpr const KvxMacroblockStore::Kernel* kernels_by_chroma[] = {kernels<KvxChroma::c420>, kernels<KvxChroma::c422>,
                                                                   kernels<KvxChroma::c444>};

// An unused plane has null data, stride 0 and no bytes per pixel, so it stays null here.
Plane moved_by(Plane plane, int bytes, int lines) {
    return {plane.line(lines) + bytes, plane.stride};
}

void copy_lines(Plane from, Plane to, int bytes, int lines) {
    for (int y = 0; y < lines; ++y) std::memcpy(to.line(y), from.line(y), bytes);
}

}  // namespace

// Clears a second plane that the layout does not use, which write() relies on when it tests for
// null. Some table entries are null, and write() must not be called for those layouts.
KvxMacroblockStore::KvxMacroblockStore(KvxChroma chroma, KvxColorSpace color_space, const KvxTargetPicture& picture)
    : kernel_(kernels_by_chroma[static_cast<int>(chroma)][static_cast<int>(color_space)]),
      traits_(KvxTraitsOf(color_space)),
      picture_{picture.first, traits_.second_bytes_per_pixel != 0 ? picture.second : Plane{}} {}

void KvxMacroblockStore::write(const Samples& samples, int column, int row, int width, int lines) const {
    const int x = column * KvxMacroblockSize;
    const int y = row * KvxMacroblockSize;
    const int second_shift = traits_.second_half_height ? 1 : 0;
    const Plane first = moved_by(picture_.first, x * traits_.bytes_per_pixel, y);
    const Plane second = moved_by(picture_.second, x * traits_.second_bytes_per_pixel, y >> second_shift);
    if (width == KvxMacroblockSize && lines == KvxMacroblockSize) return kernel_(samples, first, second);

    // Kernels know no width or height, so a partial macroblock is written whole here and only its
    // visible part is copied.
    uint8_t scratch[2][KvxMacroblockSize * max_line_bytes];
    const KvxTargetPicture whole = {{scratch[0], max_line_bytes}, {scratch[1], max_line_bytes}};
    kernel_(samples, whole.first, whole.second);
    copy_lines(whole.first, first, width * traits_.bytes_per_pixel, lines);
    // An odd line count would lose its last chroma line in the shift. SliceWalk rounds the field
    // down to even lines for outputs with a chroma plane.
    if (second.data) copy_lines(whole.second, second, width * traits_.second_bytes_per_pixel, lines >> second_shift);
}

}  // namespace Vellumcore::ZEM
