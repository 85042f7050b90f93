// The descriptor through which callers tell the codec what their pictures are like.
#pragma once

#include <cstdint>

#include "codec/core/color_space.h"
#include "core/fourcc.h"

namespace Vellumcore::ZEM {

inline constexpr uint32_t KvxDifferenceModeTag = make_fourcc("0DDA");

// A bitmap information header and a tag. The codec reads only the fields that have a comment.
struct KvxFormatHeader {
    uint32_t header_size = 40;
    int32_t width = 0;   // In pixels.
    int32_t height = 0;  // In lines. Its sign is ignored.
    uint16_t planes = 1;
    uint16_t bit_count = 0;    // Tells UYVY (16) from UYVA (24 or more), and RGB24 from RGB32.
    uint32_t compression = 0;  // The picture's FourCC, or 0 for RGB.
    uint32_t image_size = 0;
    int32_t horizontal_resolution = 0;
    int32_t vertical_resolution = 0;
    uint32_t colors_used = 0;
    uint32_t colors_important = 0;
    uint32_t tag = 0;  // KvxDifferenceModeTag switches difference mode on.

    bool operator==(const KvxFormatHeader&) const = default;
};
static_assert(sizeof(KvxFormatHeader) == 44);

KvxColorSpace KvxColorSpaceFromHeader(const KvxFormatHeader& format);

}  // namespace Vellumcore::ZEM
