// How the scaler sees a picture: rows of bytes in one of two layouts.
#pragma once

#include <cstdint>

namespace Vellumcore::ZEM {

enum class plane_format { plane8, uyvy };

constexpr int64_t row_bytes_of(plane_format format, int width) {
    return int64_t{width} * (format == plane_format::uyvy ? 2 : 1);
}

template <class Byte>
struct image_plane {
    Byte* data;
    int stride;
    int width;
    int height;

    Byte* row(int64_t index) const { return data + index * stride; }
};

using source_plane = image_plane<const uint8_t>;
using target_plane = image_plane<uint8_t>;

}  // namespace Vellumcore::ZEM
