/*
 * Decodes a frame with a decoder made just for it, so no earlier frame counts, and expects
 * success.
 */
#include "codec/decoding.h"

#include <gtest/gtest.h>

namespace Vellumcore::ZEM::test {

target_picture decoded(const frame_bytes& frame, uint32_t kind, KvxColorSpace output, int width, int height) {
    target_picture picture(output, width, height, 99);
    EXPECT_EQ(KvxDecompressFrame(decoder_for(picture, kind).get(), picture.target(), frame), 0);
    return picture;
}

}  // namespace Vellumcore::ZEM::test
