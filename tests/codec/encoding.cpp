// Pictures and encoders for the encoder's tests.
#include "codec/encoding.h"

#include <gtest/gtest.h>

#include "core/byte_order.h"
#include "support/bytes.h"

namespace Vellumcore::ZEM::test {

// The second plane takes the inverted seed, so the two planes do not carry the same noise and a
// mix-up of them shows.
source_picture::source_picture(KvxColorSpace color_space, int width, int height, uint32_t seed)
    : color_space(color_space),
      width(width),
      height(height),
      first(random_bytes(width * height * KvxTraitsOf(color_space).bytes_per_pixel, seed)),
      second(random_bytes(
          width * KvxSecondPlaneLines(color_space, height) * KvxTraitsOf(color_space).second_bytes_per_pixel, ~seed)) {}

KvxFormatHeader source_picture::format(uint32_t tag) const {
    const KvxColorSpaceTraits& traits = KvxTraitsOf(color_space);
    // This relies on the order of the enumeration, in which the RGB layouts come last. They have
    // no fourcc and are told apart by their bit count.
    const bool rgb = color_space >= KvxColorSpace::rgb24;
    return {.width = width,
            .height = height,
            .bit_count = static_cast<uint16_t>(8 * traits.bytes_per_pixel),
            .compression = rgb ? 0 : load_le<uint32_t>(traits.name + 2),
            .tag = tag};
}

// The view points into the vectors, so it holds until they are resized or the picture is gone.
KvxSourcePicture source_picture::view() const {
    const KvxColorSpaceTraits& traits = KvxTraitsOf(color_space);
    return {{first.data(), width * traits.bytes_per_pixel}, {second.data(), width * traits.second_bytes_per_pixel}};
}

// The handle takes ownership of the context. The buffer is filled with a value other than zero, so
// that a trailer the codec failed to write does not pass the check for zeros.
encoder::encoder(KvxContext* context) : context_(context), out_(KvxMaxFrameBytes(context), 0xA5) {}

frame_bytes encoder::progressive(const KvxSourcePicture& picture) {
    return written(KvxCompressProgressive(context(), out_, picture));
}

frame_bytes encoder::interlaced(const KvxSourcePicture& picture) {
    return written(KvxCompressInterlaced(context(), out_, picture));
}

frame_bytes encoder::field(const KvxSourcePicture& picture, int field) {
    return written(KvxCompressField(context(), out_, picture, field));
}

frame_bytes encoder::reference() {
    return written(KvxGetReferenceFrame(context(), out_));
}

// A result of 0 means that the call refused. Otherwise it counts the four zero bytes of the
// trailer, which are checked and left out of the copy.
frame_bytes encoder::written(size_t result) const {
    if (result == 0) return {};
    const uint8_t* const trailer = out_.data() + result - 4;
    EXPECT_EQ(load_le<uint32_t>(trailer), 0U);
    return {out_.data(), trailer};
}

}  // namespace Vellumcore::ZEM::test
