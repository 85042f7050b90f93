// Loads whole macroblocks from any picture layout, in the form that the block coder takes.
#include "codec/enc/load_kernels.h"

#include <tmmintrin.h>

#include <cstdint>

#include "codec/core/slice_geometry.h"
#include "codec/enc/inputs.h"
#include "core/byte_order.h"

namespace Vellumcore::ZEM {
namespace {

// Byte shuffles that fill one vector from up to four vectors of a picture line.
struct Selection {
    // Index -1 makes the shuffle write a zero byte, so each output byte is set by at most one
    // vector and gather can join the results with OR.
    int8_t orders[4][16];
    // False for a vector that supplies nothing, so that gather skips its load as well as its
    // shuffle.
    bool used[4];
};

// `source_of(i)` is the byte of the line that goes to byte i, or negative for a zero.
consteval Selection select(auto source_of) {
    Selection selection{};
    for (int i = 0; i < 16; ++i) {
        for (auto& order : selection.orders) order[i] = -1;
        const int source = source_of(i);
        if (source < 0) continue;
        // Byte 35 of the line, for example, is byte 3 of vector 2.
        selection.orders[source / 16][i] = static_cast<int8_t>(source % 16);
        selection.used[source / 16] = true;
    }
    return selection;
}

// The skipped loads also keep reads in bounds. Sixteen rgb24 pixels fill 48 bytes, so loading a
// fourth vector would reach past the macroblock.
[[gnu::always_inline]] inline __m128i gather(const uint8_t* line, const Selection& selection) {
    __m128i bytes{};
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        if (selection.used[i]) {
            bytes |= _mm_shuffle_epi8(load_le<__m128i>(line + 16 * i), load_le<__m128i>(selection.orders[i]));
        }
    }
    return bytes;
}

// Studio-range BT.601. The factors are in 8192ths; the offset is in 32nds and includes a half for rounding.
struct RgbWeights {
    int16_t blue, green, red, offset;
};
// White gives 799 + 4112 + 2096 + 528 = 7535, and 7535 >> 5 is 235. Black leaves only the offset,
// and 528 >> 5 is 16.
constexpr RgbWeights luma_weights{803, 4129, 2105, 528};
// The factors of each chroma row nearly cancel, so greys stay at the offset: 4112 >> 5 is 128.
constexpr RgbWeights cb_weights{3596, -2383, -1211, 4112};
constexpr RgbWeights cr_weights{-581, -3014, 3596, 4112};

// Eight pixels, each sample times 128.
struct RgbWords {
    // The largest value is 255 * 128 = 32640, which still fits a signed word. A factor of 256
    // would not.
    __m128i blue, green, red;

    // Each product is cut down to 32nds on its own, before the sum: sample * factor >> 8.
    __m128i weighted(RgbWeights weights) const {
        const auto part = [](__m128i samples, int16_t factor) {
            // The high half drops 16 bits of sample * 128 * 2 * factor, which leaves the shift by
            // 8. Negative products round down, not towards zero.
            return _mm_mulhi_epi16(samples, _mm_set1_epi16(2 * factor));
        };
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(part(blue, weights.blue), part(green, weights.green)),
                                          _mm_add_epi16(part(red, weights.red), _mm_set1_epi16(weights.offset)));
        return _mm_srai_epi16(sum, 5);
    }
};

// Takes the lines of one macroblock apart.
template <KvxColorSpace color_space>
struct Unpacker {
    static constexpr KvxInput input = KvxInputOf(color_space);

    KvxSourcePicture picture;

    const uint8_t* line_of(KvxComponentSource source, int y) const {
        if (!source.in_second_plane) return picture.first.line(y);
        return picture.second.line(KvxTraitsOf(color_space).second_half_height ? y / 2 : y);
    }

    template <KvxComponentSource source>
    __m128i all_samples(int y) const {
        static constexpr Selection selection = select([](int i) { return source.byte_of(i); });
        return gather(line_of(source, y), selection);
    }

    // Each sample goes to the high byte of its word, which makes it sample * 256. The logical
    // shift then halves that without spreading a sign bit.
    template <KvxComponentSource source, int first, int step>
    __m128i eight_words(int y) const {
        static constexpr Selection selection =
            select([](int i) { return i % 2 ? source.byte_of(first + i / 2 * step) : -1; });
        return _mm_srli_epi16(gather(line_of(source, y), selection), 1);
    }

    template <int first, int step>
    RgbWords rgb(int y) const {
        return {eight_words<input.y, first, step>(y), eight_words<input.cb, first, step>(y),
                eight_words<input.cr, first, step>(y)};
    }

    // For RGB, pixels 0 to 7 and 8 to 15 are weighted apart as words, then packed in order into 16
    // bytes.
    __m128i luma(int y) const {
        if constexpr (input.rgb) {
            return _mm_packus_epi16(rgb<0, 1>(y).weighted(luma_weights), rgb<8, 1>(y).weighted(luma_weights));
        } else {
            return all_samples<input.y>(y);
        }
    }

    // Cb and then Cr of the eight pixels `first`, `first + step` and so on.
    template <int first, int step>
    __m128i chroma(int y) const {
        // Packing puts Cb in the low eight bytes and Cr in the high eight, the same order that the
        // selection below builds.
        if constexpr (input.rgb) {
            const RgbWords pixels = rgb<first, step>(y);
            return _mm_packus_epi16(pixels.weighted(cb_weights), pixels.weighted(cr_weights));
        } else {
            static constexpr Selection selection =
                select([](int i) { return (i < 8 ? input.cb : input.cr).byte_of(first + i % 8 * step); });
            // One line serves both components, so Cb and Cr must share a plane, as they do in
            // every layout of KvxInputOf. In UYVY with step 2, byte 11 is the Cr of pixel 6, from
            // byte 2 + 6 / 2 * 4 = 14.
            return gather(line_of(input.cb, y), selection);
        }
    }

    template <KvxChromaLines source>
    __m128i chroma_420(int row) const {
        if constexpr (source == KvxChromaLines::averaged) {
            return _mm_avg_epu8(chroma<0, 2>(2 * row), chroma<0, 2>(2 * row + 1));
        } else {
            return chroma<0, 2>(2 * row + (source == KvxChromaLines::middle_pair && row % 2 == 0));
        }
    }
};

template <KvxColorSpace color_space, KvxChroma chroma, KvxChromaLines source_420 = KvxInputOf(color_space).chroma_420>
[[gnu::flatten]] void KvxLoadMacroblock(const KvxSourcePicture& picture, KvxSampleLine* lines) {
    const Unpacker<color_space> unpack{picture};
    // Luma takes the first 16 lines. Chroma follows with 32 lines for 4:4:4, 16 for 4:2:2 and 8
    // for 4:2:0.
    KvxSampleLine* const chroma_lines = lines + KvxMacroblockSize;
    for (int y = 0; y < KvxMacroblockSize; ++y) {
        store_le(&lines[y], unpack.luma(y));
        if constexpr (chroma == KvxChroma::c444) {
            // A line holds eight Cb and eight Cr, so the left half of the macroblock fills 16
            // lines and the right half the next 16.
            store_le(&chroma_lines[y], unpack.template chroma<0, 1>(y));
            store_le(&chroma_lines[KvxMacroblockSize + y], unpack.template chroma<8, 1>(y));
        } else if constexpr (chroma == KvxChroma::c422) {
            store_le(&chroma_lines[y], unpack.template chroma<0, 2>(y));
        } else if (y % 2 != 0) {
            store_le(&chroma_lines[y / 2], unpack.template chroma_420<source_420>(y / 2));
        }
    }
}

template <KvxColorSpace color_space>
[[gnu::flatten]] void load_alpha(const KvxSourcePicture& picture, KvxSampleLine* lines) {
    const Unpacker<color_space> unpack{picture};
    for (int y = 0; y < KvxMacroblockSize; ++y) {
        store_le(&lines[y], unpack.template all_samples<KvxInputOf(color_space).alpha>(y));
    }
}

template <KvxColorSpace color_space>
KvxLoadKernels kernels_of(KvxChroma chroma) {
    // The value of `chroma` is the index, so this order must match that of the enumerators.
    constexpr KvxLoadKernel by_chroma[] = {KvxLoadMacroblock<color_space, KvxChroma::c420>,
                                           KvxLoadMacroblock<color_space, KvxChroma::c422>,
                                           KvxLoadMacroblock<color_space, KvxChroma::c444>};
    KvxLoadKernels kernels{by_chroma[static_cast<int>(chroma)]};
    // Other layouts keep a null alpha kernel, which the macroblock loader tests before each call.
    if constexpr (KvxTraitsOf(color_space).has_alpha) kernels.alpha = load_alpha<color_space>;
    return kernels;
}

}  // namespace

// Turns the run-time layout into a template argument, so each kernel has its shuffles worked out
// at compile time. A new input needs a case here as well as in KvxInputOf.
KvxLoadKernels KvxLoadKernelsFor(KvxColorSpace color_space, KvxChroma chroma) {
    switch (color_space) {
        case KvxColorSpace::nv12: return kernels_of<KvxColorSpace::nv12>(chroma);
        case KvxColorSpace::nv16: return kernels_of<KvxColorSpace::nv16>(chroma);
        case KvxColorSpace::nv24: return kernels_of<KvxColorSpace::nv24>(chroma);
        case KvxColorSpace::ya20: return kernels_of<KvxColorSpace::ya20>(chroma);
        case KvxColorSpace::ya22: return kernels_of<KvxColorSpace::ya22>(chroma);
        case KvxColorSpace::ya44: return kernels_of<KvxColorSpace::ya44>(chroma);
        case KvxColorSpace::yuy2: return kernels_of<KvxColorSpace::yuy2>(chroma);
        case KvxColorSpace::uyvy: return kernels_of<KvxColorSpace::uyvy>(chroma);
        case KvxColorSpace::uyva: return kernels_of<KvxColorSpace::uyva>(chroma);
        case KvxColorSpace::ayuv: return kernels_of<KvxColorSpace::ayuv>(chroma);
        case KvxColorSpace::rgb24: return kernels_of<KvxColorSpace::rgb24>(chroma);
        case KvxColorSpace::rgb32: return kernels_of<KvxColorSpace::rgb32>(chroma);
        default: return {};
    }
}

void KvxLoadUyvyEvenChroma(const KvxSourcePicture& picture, KvxSampleLine* lines) {
    KvxLoadMacroblock<KvxColorSpace::uyvy, KvxChroma::c420, KvxChromaLines::even>(picture, lines);
}

}  // namespace Vellumcore::ZEM
