// Where each picture layout keeps its components. This is all that differs between the encoder's inputs.
#pragma once

#include "codec/core/color_space.h"

namespace Vellumcore::ZEM {

// The bytes of one component along a line.
struct KvxComponentSource {
    bool in_second_plane;
    int first_byte;
    int step;
    int pixels_per_sample = 1;

    constexpr int byte_of(int pixel) const { return first_byte + pixel / pixels_per_sample * step; }
};

// The lines that a 4:2:0 stream takes its chroma from. Columns are always picked or repeated, never filtered.
enum class KvxChromaLines {
    even,         // 0, 2, 4 and so on.
    middle_pair,  // The middle two of every four: 1, 2, 5, 6 and so on.
    averaged,     // Both of every two, with halves going up.
};

struct KvxInput {
    KvxComponentSource y, cb, cr;  // For RGB: blue, green and red.
    KvxComponentSource alpha;
    KvxChromaLines chroma_420;
    bool rgb = false;
};

constexpr KvxInput KvxInputOf(KvxColorSpace color_space) {
    constexpr bool first = false, second = true;
    constexpr KvxComponentSource none{};
    constexpr auto even = KvxChromaLines::even, middle_pair = KvxChromaLines::middle_pair,
                   averaged = KvxChromaLines::averaged;
    switch (color_space) {
        case KvxColorSpace::nv12: return {{first, 0, 1}, {second, 0, 2, 2}, {second, 1, 2, 2}, none, even};
        case KvxColorSpace::nv16: return {{first, 0, 1}, {second, 0, 2, 2}, {second, 1, 2, 2}, none, averaged};
        case KvxColorSpace::nv24: return {{first, 0, 1}, {second, 0, 2}, {second, 1, 2}, none, averaged};
        case KvxColorSpace::ya20: return {{first, 0, 2}, {second, 0, 2, 2}, {second, 1, 2, 2}, {first, 1, 2}, even};
        case KvxColorSpace::ya22: return {{first, 0, 2}, {second, 0, 2, 2}, {second, 1, 2, 2}, {first, 1, 2}, averaged};
        case KvxColorSpace::ya44: return {{first, 0, 2}, {second, 0, 2}, {second, 1, 2}, {first, 1, 2}, averaged};
        case KvxColorSpace::yuy2: return {{first, 0, 2}, {first, 1, 4, 2}, {first, 3, 4, 2}, none, middle_pair};
        case KvxColorSpace::uyvy: return {{first, 1, 2}, {first, 0, 4, 2}, {first, 2, 4, 2}, none, middle_pair};
        case KvxColorSpace::uyva:
            return {{first, 1, 2}, {first, 0, 4, 2}, {first, 2, 4, 2}, {second, 0, 1}, middle_pair};
        case KvxColorSpace::ayuv: return {{first, 1, 4}, {first, 2, 4}, {first, 3, 4}, {first, 0, 4}, even};
        case KvxColorSpace::rgb24: return {{first, 0, 3}, {first, 1, 3}, {first, 2, 3}, none, even, true};
        case KvxColorSpace::rgb32: return {{first, 0, 4}, {first, 1, 4}, {first, 2, 4}, {first, 3, 4}, even, true};
        default: return {};
    }
}

}  // namespace Vellumcore::ZEM
