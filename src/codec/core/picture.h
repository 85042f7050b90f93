// Views of uncompressed pictures: where each plane starts, and how far apart its lines lie.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/core/color_space.h"

namespace Vellumcore::ZEM {

template <class Byte>
struct KvxPlane {
    Byte* data = nullptr;  // The top line.
    ptrdiff_t stride = 0;  // Negative for a picture that is stored bottom line first.

    Byte* line(int y) const { return data + y * stride; }

    // The even lines (0) or the odd lines (1).
    KvxPlane field(int index) const { return data ? KvxPlane{line(index), 2 * stride} : KvxPlane{}; }
};

template <class Byte>
struct KvxPictureView {
    KvxPlane<Byte> first;
    KvxPlane<Byte> second;  // The chroma of the NV and YA layouts, the alpha of UYVA; otherwise unused.

    // A picture of `lines` lines whose second plane, if it has one, starts where one more line of the first would,
    // with a stride in proportion to the length of its lines. A field that comes on its own counts its own lines.
    static KvxPictureView contiguous(KvxColorSpace color_space, Byte* data, ptrdiff_t stride, int lines) {
        const KvxColorSpaceTraits& traits = KvxTraitsOf(color_space);
        if (!data || traits.second_bytes_per_pixel == 0) return {{data, stride}, {}};
        return {{data, stride},
                {data + lines * stride, stride * traits.second_bytes_per_pixel / traits.bytes_per_pixel}};
    }

    bool has_planes_of(KvxColorSpace color_space) const {
        return first.data && (second.data || KvxTraitsOf(color_space).second_bytes_per_pixel == 0);
    }

    KvxPictureView field(int index) const { return {first.field(index), second.field(index)}; }
};

using KvxSourcePicture = KvxPictureView<const uint8_t>;
using KvxTargetPicture = KvxPictureView<uint8_t>;

}  // namespace Vellumcore::ZEM
