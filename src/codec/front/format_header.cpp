// The descriptor through which callers tell the codec what their pictures are like.
#include "codec/front/format_header.h"

namespace Vellumcore::ZEM {

// Maps a caller's FourCC and bit depth to the colour space that the rest of the codec works with.
// Anything unrecognised becomes `invalid`, which KvxCreateContext does not reject, so later code
// has to cope with it.
KvxColorSpace KvxColorSpaceFromHeader(const KvxFormatHeader& format) {
    constexpr uint32_t rgb = 0;
    constexpr uint32_t rgb_bit_fields = 3;
    switch (format.compression) {
        case make_fourcc("NV12"): return KvxColorSpace::nv12;
        case make_fourcc("NV16"): return KvxColorSpace::nv16;
        case make_fourcc("NV24"): return KvxColorSpace::nv24;
        case make_fourcc("YA20"): return KvxColorSpace::ya20;
        case make_fourcc("YA22"): return KvxColorSpace::ya22;
        case make_fourcc("YA44"): return KvxColorSpace::ya44;
        case make_fourcc("YUY2"):
        case make_fourcc("VYUY"): return KvxColorSpace::yuy2;
        // UYVY at 16 bits is plain UYVY, but at 32 bits it is taken as UYVA.
        case make_fourcc("UYVY"): return format.bit_count >= 24 ? KvxColorSpace::uyva : KvxColorSpace::uyvy;
        case make_fourcc("UYVA"): return KvxColorSpace::uyva;
        case make_fourcc("AYUV"): return KvxColorSpace::ayuv;
        case rgb:
        case rgb_bit_fields:
        case make_fourcc("DIB "):
            // Both RGB codes are told apart by depth alone, so 16-bit RGB ends up invalid.
            if (format.bit_count == 24) return KvxColorSpace::rgb24;
            return format.bit_count == 32 ? KvxColorSpace::rgb32 : KvxColorSpace::invalid;
        default: return KvxColorSpace::invalid;
    }
}

}  // namespace Vellumcore::ZEM
