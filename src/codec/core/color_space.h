// The layouts of uncompressed pictures that the codec reads and writes.
#pragma once

#include <cstdint>

namespace Vellumcore::ZEM {

enum class KvxColorSpace : uint8_t {
    invalid,
    nv12,   // A plane of Y, and a plane of Cb, Cr pairs at 4:2:0.
    nv16,   // The same at 4:2:2.
    nv24,   // The same at 4:4:4.
    ya20,   // A plane of Y, A pairs, and a plane of Cb, Cr pairs at 4:2:0.
    ya22,   // The same at 4:2:2.
    ya44,   // The same at 4:4:4.
    yv12,   // No picture format selects it.
    yuy2,   // Y, Cb, Y, Cr.
    uyvy,   // Cb, Y, Cr, Y.
    uyva,   // UYVY, and a plane of A.
    ayuv,   // A, Y, Cb, Cr.
    rgb24,  // B, G, R.
    rgb32,  // B, G, R, A.
};

struct KvxColorSpaceTraits {
    const char* name;
    bool has_alpha;
    int bytes_per_pixel;         // In the first plane.
    int second_bytes_per_pixel;  // Along a line of the second plane; 0 when there is none.
    bool second_half_height;     // A line of the second plane serves two picture lines.
};

// Indexed by KvxColorSpace.
inline constexpr KvxColorSpaceTraits KvxColorSpaces[] = {
    {"Invalid", false, 0, 0, false}, {"csNV12", false, 1, 1, true},  {"csNV16", false, 1, 1, false},
    {"csNV24", false, 1, 2, false},  {"csYA20", true, 2, 1, true},   {"csYA22", true, 2, 1, false},
    {"csYA44", true, 2, 2, false},   {"csYV12", false, 0, 0, false}, {"csYUY2", false, 2, 0, false},
    {"csUYVY", false, 2, 0, false},  {"csUYVA", true, 2, 1, false},  {"csAYUV", true, 4, 0, false},
    {"csRGB24", false, 3, 0, false}, {"csRGB32", true, 4, 0, false},
};

constexpr const KvxColorSpaceTraits& KvxTraitsOf(KvxColorSpace color_space) {
    return KvxColorSpaces[static_cast<int>(color_space)];
}

// The lines that the second plane of a picture of `lines` lines has.
constexpr int KvxSecondPlaneLines(KvxColorSpace color_space, int lines) {
    const KvxColorSpaceTraits& traits = KvxTraitsOf(color_space);
    if (traits.second_bytes_per_pixel == 0) return 0;
    return traits.second_half_height ? (lines + 1) / 2 : lines;
}

}  // namespace Vellumcore::ZEM
