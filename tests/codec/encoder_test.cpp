// Whole frames from the encoder: against frames that were worked out apart from it, and against the plain model.
#include <gtest/gtest.h>

#include "codec/decoding.h"
#include "codec/encoding.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"

namespace Vellumcore::ZEM::test {
namespace {

TEST(encoder, writes_the_known_frames) {
    struct known {
        size_t length;
        uint32_t crc;
        uint32_t decoded_crc;
    };
    const struct {
        int width, height;
        uint32_t kind;
        known ssse3, avx;
    } cases[] = {
        {64, 48, make_fourcc("KVX0"), {2579, 0x92cf02e5, 0x2bb6324a}, {2602, 0xbd734a70, 0x7bdd67d9}},
        {64, 48, make_fourcc("KVX2"), {3446, 0x83f3feeb, 0x71286eaf}, {3444, 0x4be76275, 0xa3195abe}},
        {64, 48, make_fourcc("KVX7"), {5155, 0xaf5fac0c, 0x7aad977c}, {5154, 0x75810720, 0xab19e5f2}},
        {70, 84, make_fourcc("KVX0"), {5508, 0xc7f8f85a, 0x745823b4}, {5509, 0x57f2726c, 0xf19cf86e}},
        {70, 84, make_fourcc("KVX2"), {7143, 0xfb1b1b8e, 0x4ff87bd1}, {7143, 0xe47eadb2, 0x88cfa9c0}},
        {70, 84, make_fourcc("KVX7"), {10719, 0x89414c7a, 0xe21ee2fc}, {10719, 0x97c4741b, 0x1609065f}},
    };
    at_each_cpu_level([&](cpu_level level) {
        for (const auto& [width, height, kind, ssse3, avx] : cases) {
            const bool alpha = kind == make_fourcc("KVX7");
            const source_picture shape(alpha ? KvxColorSpace::uyva : KvxColorSpace::uyvy, width, height);
            const std::vector<uint8_t> pixels = hashed_bytes(width * height * (alpha ? 3 : 2));
            const frame_bytes frame =
                encoder(KvxEncoderCreateProgressive(shape.format(), kind, 90))
                    .progressive(KvxSourcePicture::contiguous(shape.color_space, pixels.data(), 2 * width, height));
            const known expected = level == cpu_level::ssse3 ? ssse3 : avx;
            EXPECT_EQ(frame.size(), expected.length);
            EXPECT_EQ(crc32(frame), expected.crc) << "for the frame of " << expected.length;
            EXPECT_EQ(crc32(decoded(frame, kind, shape.color_space, width, height).joined()), expected.decoded_crc);
        }
    });
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
