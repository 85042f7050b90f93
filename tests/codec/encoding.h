// Pictures and encoders for the encoder's tests, all in buffers of exactly the size that the codec may touch.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/front/context.h"
#include "codec/front/kvx.h"

namespace Vellumcore::ZEM::test {

using frame_bytes = std::vector<uint8_t>;

inline constexpr uint32_t encoder_kinds[] = {make_fourcc("KVX0"), make_fourcc("KVX1"), make_fourcc("KVX2"),
                                             make_fourcc("KVX3"), make_fourcc("KVX4"), make_fourcc("KVX5"),
                                             make_fourcc("KVX7"), make_fourcc("KVX9")};

inline constexpr KvxColorSpace encoder_inputs[] = {KvxColorSpace::nv12, KvxColorSpace::nv16,  KvxColorSpace::nv24,
                                                   KvxColorSpace::ya20, KvxColorSpace::ya22,  KvxColorSpace::ya44,
                                                   KvxColorSpace::yuy2, KvxColorSpace::uyvy,  KvxColorSpace::uyva,
                                                   KvxColorSpace::ayuv, KvxColorSpace::rgb24, KvxColorSpace::rgb32};

// Packed lines, with each plane in a buffer of its own. It starts as noise.
struct source_picture {
    source_picture(KvxColorSpace color_space, int width, int height, uint32_t seed = 1);

    KvxFormatHeader format(uint32_t tag = 0) const;
    KvxSourcePicture view() const;

    KvxColorSpace color_space;
    int width;
    int height;
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
};

// Each call returns the frame without its trailer, or nothing.
class encoder {
public:
    explicit encoder(KvxContext* context);

    frame_bytes progressive(const KvxSourcePicture& picture);
    frame_bytes interlaced(const KvxSourcePicture& picture);
    frame_bytes field(const KvxSourcePicture& picture, int field);
    frame_bytes reference();

    KvxContext* context() { return context_.get(); }

private:
    frame_bytes written(size_t result) const;

    KvxEncoderHandle context_;
    std::vector<uint8_t> out_;
};

}  // namespace Vellumcore::ZEM::test
