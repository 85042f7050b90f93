// Resizes UYVY pictures and 8-bit planes from any size to any size.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/filter_program.h"
#include "convert/image_plane.h"

namespace Vellumcore::ZEM {

enum class scale_path { copy, halving, two_thirds, general };

// The path for sizes that are all positive, with an even UYVY destination width. The sizes are tested as given.
scale_path choose_scale_path(plane_format format, int src_width, int src_height, int dst_width, int dst_height);

// Keep one for each stream, and use it from one thread at a time. It holds on to its filters and row buffers, so only
// a change of width builds or allocates anything (and may throw std::bad_alloc).
//
// Strides are in bytes and may be padded or negative. Nothing needs alignment, nothing outside the rows is read or
// written, and any size of 0 or less does nothing.
class frame_scaler {
public:
    // Writes whole pairs of pixels: an odd destination width is taken as the even width below it. The last pixel of an
    // odd source width is left out, except where the size is reduced to exactly one half or two thirds.
    void scale_uyvy(const uint8_t* src, int src_stride, int src_width, int src_height, uint8_t* dst, int dst_stride,
                    int dst_width, int dst_height);

    void scale_plane8(const uint8_t* src, int src_stride, int src_width, int src_height, uint8_t* dst, int dst_stride,
                      int dst_width, int dst_height);

private:
    void scale(plane_format format, const source_plane& src, const target_plane& dst);
    void resample(plane_format format, const source_plane& src, const target_plane& dst);

    // One for each format, because a picture with alpha uses both in turn.
    filter_program uyvy_program_;
    filter_program plane8_program_;
    std::vector<uint8_t> row_buffers_;
};

}  // namespace Vellumcore::ZEM
