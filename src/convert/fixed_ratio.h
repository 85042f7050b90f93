// The scaler's fast paths: reductions to one half and to two thirds, in both directions at once.
#pragma once

#include <cstdint>

#include "convert/image_plane.h"

namespace Vellumcore::ZEM {

constexpr int scale_2to1_size(int size) {
    return size / 2;
}

constexpr int scale_2to1_width_uyvy(int width) {
    return scale_2to1_size(width) & ~1;
}

constexpr int scale_3to2_size(int size) {
    return static_cast<int>(int64_t{size} * 2 / 3);
}

constexpr int scale_3to2_width_uyvy(int width) {
    return scale_3to2_size(width) & ~1;
}

// The destination has the sizes that the functions above give for the source. Of an odd UYVY source width, each uses
// what it needs of the last pixel.
void scale_2to1(plane_format format, const source_plane& src, const target_plane& dst);
void scale_3to2(plane_format format, const source_plane& src, const target_plane& dst);

}  // namespace Vellumcore::ZEM
