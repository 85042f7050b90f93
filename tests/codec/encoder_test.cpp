// Whole frames from the encoder: against frames that were worked out apart from it, and against the plain model.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>

#include "codec/decoding.h"
#include "codec/enc/slice_encoder.h"
#include "codec/encoding.h"
#include "codec/front/frame_encoder.h"
#include "codec/plain_encoder.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"

namespace Vellumcore::ZEM::test {
namespace {

// Every component is tiled with a block of 0 and 255 that makes nearly every coefficient an escape.
source_picture costly_picture(KvxColorSpace color_space, int width, int height) {
    constexpr uint8_t block[8] = {0xDF, 0x68, 0x6B, 0x8B, 0x98, 0x8E, 0x59, 0x87};
    // The picture starts as one band of eight lines, which the loop further down repeats. Just the
    // first plane is overwritten and repeated, so the second keeps the size that eight lines gave
    // it.
    source_picture picture(color_space, width, 8);
    const size_t stride = picture.first.size() / 8;
    for (size_t i = 0; i < picture.first.size(); ++i) {
        // In uyvy the odd bytes are luma, one to a pixel, so byte 7 is luma sample 3. Cb and Cr
        // come once in four bytes, as does each component of ayuv, hence i / 4. The index runs on
        // from line to line, so the tiles line up vertically only if a line holds a multiple of
        // eight samples of each component: 1920 pixels of uyvy give 1920 luma and 960 chroma
        // samples.
        const size_t x = color_space == KvxColorSpace::uyvy && i % 2 != 0 ? i / 2 : i / 4;
        // The shift binds tighter than the mask, so sample 0 of a tile takes bit 7 of its row and
        // sample 7 takes bit 0.
        picture.first[i] = (block[i / stride] << x % 8 & 0x80) != 0 ? 255 : 0;
    }
    // The band is copied first because a vector must not be given a range of its own elements to
    // insert: growing it would invalidate the iterators.
    const std::vector<uint8_t> band = picture.first;
    // The height grows by whole bands and so ends on a multiple of 8, at or above the one asked
    // for: 1080 lines are 135 bands.
    for (; picture.height < height; picture.height += 8) {
        picture.first.insert(picture.first.end(), band.begin(), band.end());
    }
    return picture;
}

TEST(encoder, writes_the_known_frames) {
    struct known {
        size_t length;
        uint32_t crc;
        uint32_t decoded_crc;
    };
    // Each case has two results because the frame depends on the CPU level, in its bytes and
    // sometimes in its length.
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
            // This picture lends its format and colour space; its noise is not coded. The pixels
            // come from hashed_bytes instead.
            const source_picture shape(alpha ? KvxColorSpace::uyva : KvxColorSpace::uyvy, width, height);
            // With alpha there are three bytes to a pixel: 2 * width of packed colour in a line,
            // and one more byte for the alpha plane in the same buffer.
            const std::vector<uint8_t> pixels = hashed_bytes(width * height * (alpha ? 3 : 2));
            const frame_bytes frame =
                encoder(KvxEncoderCreateProgressive(shape.format(), kind, 90))
                    .progressive(KvxSourcePicture::contiguous(shape.color_space, pixels.data(), 2 * width, height));
            // Levels other than ssse3 share one expected result.
            const known expected = level == cpu_level::ssse3 ? ssse3 : avx;
            EXPECT_EQ(frame.size(), expected.length);
            EXPECT_EQ(crc32(frame), expected.crc) << "for the frame of " << expected.length;
            EXPECT_EQ(crc32(decoded(frame, kind, shape.color_space, width, height).joined()), expected.decoded_crc);
        }
    });
}

// The bytes of a string of bits, first bit first. Spaces are for reading.
std::vector<uint8_t> bytes_of_bits(const std::string& text) {
    std::string bits = text;
    std::erase(bits, ' ');
    std::vector<uint8_t> bytes((bits.size() + 7) / 8);
    // Bits fill a byte from its lowest bit upwards: "100 0110" sets bits 0, 4 and 5 and gives
    // 0x31. Bits left over in the last byte stay 0, as the encoder's padding must.
    for (size_t i = 0; i < bits.size(); ++i) bytes[i / 8] |= (bits[i] - '0') << i % 8;
    return bytes;
}

// A macroblock of flat 8x8 blocks codes each block as its DC difference and the end of block, so the order of the
// blocks shows in the differences. Chroma lies at full resolution only in these kinds.
TEST(encoder, codes_the_blocks_of_4_4_4_kinds_in_stream_order) {
    // By quadrant: top left, top right, bottom left, bottom right. A flat block of 128 + k has the DC level 8k.
    constexpr int luma[] = {128, 129, 131, 130}, cb[] = {128, 129, 130, 131}, cr[] = {127, 128, 129, 126},
                  alpha[] = {130, 128, 129, 131};
    source_picture picture(KvxColorSpace::uyva, 16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Quadrants are numbered 0 to 3 in reading order, so x = 9, y = 3 is quadrant 1 and x
            // = 2, y = 12 is quadrant 2.
            const int quadrant = (y / 8) * 2 + x / 8;
            // Two pixels share four bytes, Cb Y Cr Y. Both pixels of a pair write the same chroma,
            // since a quadrant is eight pixels wide and cannot split a pair.
            uint8_t* const pair = &picture.first[32 * y + 4 * (x / 2)];
            pair[0] = static_cast<uint8_t>(cb[quadrant]);
            pair[2] = static_cast<uint8_t>(cr[quadrant]);
            pair[1 + 2 * (x % 2)] = static_cast<uint8_t>(luma[quadrant]);
            picture.second[16 * y + x] = static_cast<uint8_t>(alpha[quadrant]);
        }
    }
    // Each DC difference, the predictor less the block's level, as its size word and its value bits.
    const auto block = [](bool chroma, int difference) {
        // The value bits come lowest first. 8 is 1000 in four bits and is written 0001; a negative
        // value is lowered by one before its low bits are taken, so -8 becomes -9, whose low bits
        // 0111 are written 1110.
        const std::map<int, std::string> luma_codes = {
            {0, "100"}, {8, "110 0001"}, {-8, "110 1110"}, {16, "1110 00001"}, {-16, "1110 11110"}};
        const std::map<int, std::string> chroma_codes = {
            {0, "00"}, {8, "1110 0001"}, {-8, "1110 1110"}, {16, "11110 00001"}, {-16, "11110 11110"}};
        // A difference that is not in the table makes at() throw, so a wrong sum in the strings
        // below cannot pass as a missing code. The 0110 is the end of block.
        return (chroma ? chroma_codes : luma_codes).at(difference) + " 0110 ";
    };
    // Luma and alpha go top left, top right, bottom left, bottom right. Chroma goes Cb and Cr of the top left, of
    // the bottom left, of the top right and of the bottom right.
    const std::string color = block(false, 0) + block(false, -8) + block(false, -16) + block(false, 8) +
                              block(true, 0) + block(true, 8) + block(true, -16) + block(true, -16) + block(true, 8) +
                              block(true, 8) + block(true, -16) + block(true, 16);
    // The alpha levels are 16, 0, 8 and 24. Alpha has a predictor of its own that starts at 0,
    // which gives the differences -16, 16, -8 and -16.
    const std::string alpha_blocks = block(false, -16) + block(false, 16) + block(false, -8) + block(false, -16);

    at_each_cpu_level([&](cpu_level) {
        for (const auto& [kind, bits] :
             {std::pair{make_fourcc("KVX4"), color}, {make_fourcc("KVX9"), color + alpha_blocks}}) {
            const bool with_alpha = kind == make_fourcc("KVX9");
            // The colour plane has the same byte layout with and without alpha, so the same bytes
            // serve both kinds. For KVX4 the second plane is left empty and the format says UYVY,
            // to match.
            const KvxSourcePicture view = with_alpha ? picture.view() : KvxSourcePicture{picture.view().first, {}};
            KvxFormatHeader format = picture.format();
            if (!with_alpha) format.compression = make_fourcc("UYVY");
            frame_bytes frame = encoder(KvxEncoderCreateProgressive(format, kind, 90)).progressive(view);
            // The frame is 4 bytes of header, 3 of the first slice's count, its bits, and 3 for
            // each of the other three slices, which have no rows here. That is 16 bytes besides
            // the bits, and the iterators below are valid only beyond that.
            ASSERT_GT(frame.size(), 16U);
            const std::vector<uint8_t> expected = bytes_of_bits(bits);
            // A slice's byte count is little-endian and includes its own three bytes.
            EXPECT_EQ(frame[4] | frame[5] << 8 | frame[6] << 16, expected.size() + 3);
            EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 7, frame.end() - 9), expected)
                << "as KVX" << static_cast<char>(kind >> 24);
        }
    });
}

class encoder_input : public testing::TestWithParam<KvxColorSpace> {};

// Among the sizes: both partial edges, odd sides, last rows of 1, 5, 9 and 13 lines, and less than one macroblock.
TEST_P(encoder_input, goes_into_every_kind_as_in_the_plain_model) {
    // An interlaced field has half the lines, rounded down: 39 lines give two fields of 19, and a
    // height of 1 gives fields with no lines, whose slices are bare counts. A width that leaves
    // one pixel beyond whole macroblocks, such as 17 or 1, loses that pixel column.
    const struct {
        int width, height;
        bool interlaced;
        int quality;
    } shapes[] = {{38, 69, false, 99}, {27, 17, false, 60}, {31, 41, false, 90}, {17, 28, false, 96},
                  {3, 13, false, 98},  {1, 1, false, 90},   {24, 34, true, 80},  {18, 39, true, 94},
                  {22, 2, true, 90},   {16, 1, true, 90}};
    at_each_cpu_level([&](cpu_level level) {
        for (const auto& [width, height, interlaced, quality] : shapes) {
            const source_picture picture(GetParam(), width, height);
            for (const uint32_t kind : encoder_kinds) {
                // The encoder must be created for the same scan as the call below uses, and a new
                // one is made for each kind, so no state passes from one comparison to the next.
                encoder coder((interlaced ? KvxEncoderCreateInterlaced : KvxEncoderCreateProgressive)(picture.format(),
                                                                                                      kind, quality));
                ASSERT_EQ(interlaced ? coder.interlaced(picture.view()) : coder.progressive(picture.view()),
                          plain_frame({kind, quality, level, interlaced}, picture))
                    << width << "x" << height << " as KVX" << static_cast<char>(kind >> 24);
            }
        }
    });
}

TEST_P(encoder_input, goes_into_420_with_alpha_blocks_although_no_fourcc_names_that) {
    const source_picture picture(GetParam(), 39, 21);
    at_each_cpu_level([&](cpu_level level) {
        // The last setting overrides the chroma that KVX7 names, so the model and the context
        // below have the same layout.
        const plain_settings settings{make_fourcc("KVX7"), 90, level, false, KvxChroma::c420};
        encoder coder(KvxEncoderCreateProgressive(picture.format(), settings.kind, 90));
        // The layout is replaced after creation and before the first frame. The output buffer was
        // already sized for KVX7 itself.
        coder.context()->kind = settings.layout();
        EXPECT_EQ(coder.progressive(picture.view()), plain_frame(settings, picture));
    });
}

INSTANTIATE_TEST_SUITE_P(each, encoder_input, testing::ValuesIn(encoder_inputs),
                         [](const auto& info) { return KvxTraitsOf(info.param).name; });

TEST(encoder, follows_negative_and_unaligned_strides) {
    const source_picture picture(KvxColorSpace::uyva, 38, 21);
    const auto upside_down = [](KvxPlane<const uint8_t> plane, std::vector<uint8_t>& copy) {
        // Three bytes of padding put most lines at unaligned addresses: a colour line of 38 pixels
        // has 76 bytes and a stride of 79.
        const ptrdiff_t stride = plane.stride + 3;
        // The line that lies last in memory gets no padding, so the buffer ends with its last
        // sample and a read past that line leaves the buffer.
        copy.resize(20 * stride + plane.stride);
        for (int y = 0; y < 21; ++y) std::copy_n(plane.line(y), plane.stride, &copy[(20 - y) * stride]);
        return KvxPlane<const uint8_t>{&copy[20 * stride], -stride};
    };
    // The planes point into these vectors, so they must outlive the call that codes them.
    std::vector<uint8_t> color, alpha;
    encoder coder(KvxEncoderCreateProgressive(picture.format(), make_fourcc("KVX7"), 90));
    EXPECT_EQ(coder.progressive({upside_down(picture.view().first, color), upside_down(picture.view().second, alpha)}),
              coder.progressive(picture.view()));
}

TEST(encoder, codes_a_single_field_as_a_frame_of_its_own) {
    const source_picture field(KvxColorSpace::uyva, 34, 19);
    KvxFormatHeader format = field.format();
    // The encoder is told the height of the whole frame, 38 lines, and so expects fields of 19.
    // The negative sign does not change the size.
    format.height = -38;
    encoder coder(KvxEncoderCreateInterlaced(format, make_fourcc("kvx7"), 90));

    // In the model the field is a progressive picture of 19 lines. A second field has the same
    // header as such a frame, since its slices too start at byte 4.
    frame_bytes expected = plain_frame({make_fourcc("KVX7"), 90, current_cpu_level()}, field);
    EXPECT_EQ(coder.field(field.view(), 1), expected);

    // However wide the stride, the alpha plane follows the field's own lines.
    std::vector<uint8_t> padded(19 * (200 + 100)), out(KvxMaxFrameBytes(coder.context()));
    // The colour lines of 68 bytes lie 200 apart. The alpha plane starts after 19 of them, at
    // 3800, and its lines of 34 bytes lie half as far apart, at 100.
    for (int y = 0; y < 19; ++y) {
        std::copy_n(field.view().first.line(y), 68, &padded[y * 200]);
        std::copy_n(field.view().second.line(y), 34, &padded[19 * 200 + y * 100]);
    }
    // The returned size counts the four bytes of trailer, which are cut off here by hand because
    // this call does not go through the helper class.
    out.resize(KvxCompressFieldNoPlane(coder.context(), out, padded.data(), 200, 1) - 4);
    EXPECT_EQ(out, expected);

    // The header of a first field holds the offset at which the second field will follow, which is
    // the size of all that has been written so far. The rest of the frame stays the same.
    KvxWriteByteCount(&expected[1], expected.size());
    EXPECT_EQ(coder.field(field.view(), 0), expected);
}

TEST(encoder, gives_the_same_frames_on_its_workers) {
    const source_picture picture(KvxColorSpace::uyvy, 2048, 1014);
    encoder coder(KvxEncoderCreateInterlaced(picture.format(), make_fourcc("KVX0"), 60));
    const KvxContext& context = *coder.context();
    // Without threads the test would compare one serial run with another and show nothing about
    // the workers.
    ASSERT_TRUE(context.workers.threaded());

    frame_bytes serial(KvxMaxFrameBytes(&context));
    size_t size = KvxFrameHeaderBytes;
    for (int field = 0; field < 2; ++field) {
        // The header is written at the start of both fields. The second time size has grown to the
        // end of the first field, so the final header holds the offset of the second.
        KvxFrameHeader{60, false, size}.write(serial.data());
        for (int slice = 0; slice < 4; ++slice) {
            const KvxEncodeJob job{context.kind, context.color_space, {2048, 507},         slice,
                                   context.cpu,  &context.quantiser,  KvxFrameMode::plain, nullptr};
            // Each slice is written straight after the one before it, so its start depends on the
            // sizes of the earlier ones. The workers must arrive at the same gapless order.
            size += KvxEncodeSliceByKind(job, {picture.view().field(field), 0}, &serial[size]).bytes;
        }
    }
    serial.resize(size);
    EXPECT_TRUE(coder.interlaced(picture.view()) == serial);
}

TEST(encoder, has_room_for_the_costliest_picture_and_refuses_less) {
    const source_picture picture = costly_picture(KvxColorSpace::uyvy, 1920, 1080);
    encoder coder(KvxEncoderCreateProgressive(picture.format(), make_fourcc("KVX2"), 98));
    EXPECT_GT(coder.progressive(picture.view()).size(), 8'600'000U);

    // The limit is KvxMaxFrameBytes exactly: with one byte less the call returns 0.
    std::vector<uint8_t> too_small(KvxMaxFrameBytes(coder.context()) - 1);
    EXPECT_EQ(KvxCompressProgressive(coder.context(), too_small, picture.view()), 0U);
}

TEST(encoder, refuses_a_slice_that_is_too_long_for_its_count) {
    // Slice 0 has eight rows of 1,024 macroblocks. The other slices are black, which saves time.
    source_picture picture = costly_picture(KvxColorSpace::ayuv, 16384, 29 * 16);
    for (int row = 0; row < 29; ++row) {
        // Rows go to the four slices in turn, so rows 0, 4 and so on up to 28 make up slice 0. A
        // line of 16384 pixels has 65536 bytes, and a row has 16 lines.
        if (row % 4 != 0) std::fill_n(picture.first.begin() + row * 16 * 65536, 16 * 65536, 0);
    }
    // A slice's count has 24 bits and so ends at 16,777,215. Slice 0 has 8,192 macroblocks, which
    // leaves about 2,048 bytes for each, or 128 for each of the 16 blocks of a KVX9 macroblock.
    // This picture needs more, and the whole frame is refused.
    EXPECT_TRUE(encoder(KvxEncoderCreateProgressive(picture.format(), make_fourcc("KVX9"), 99))
                    .progressive(picture.view())
                    .empty());
}

TEST(encoder, refuses_a_field_offset_that_is_too_large_and_then_starts_afresh) {
    const source_picture costly = costly_picture(KvxColorSpace::ayuv, 2048, 1024);
    source_picture black = costly;
    std::ranges::fill(black.first, 0);
    KvxFormatHeader format = costly.format(KvxDifferenceModeTag);
    // The picture is one field, so the frame is twice as high.
    format.height *= 2;
    encoder coder(KvxEncoderCreateInterlaced(format, make_fourcc("KVX9"), 99));
    // The field has 64 rows, 16 to a slice, so a slice has half the macroblocks of the long one in
    // the test above. It is the sum of the slices that passes the 24 bits of the offset in a first
    // field's header.
    EXPECT_TRUE(coder.field(costly.view(), 0).empty());
    // A difference frame would start with 99 - 50 = 49. The 99 shows a plain frame: the refused
    // picture did not become the reference for this one.
    EXPECT_EQ(coder.field(black.view(), 0).at(0), 99);
}

TEST(encoder, refuses_a_picture_that_it_could_not_read) {
    const source_picture picture(KvxColorSpace::uyva, 18, 32);
    encoder whole(KvxEncoderCreateProgressive(picture.format(), make_fourcc("KVX7"), 90));
    encoder fields(KvxEncoderCreateInterlaced(picture.format(), make_fourcc("KVX7"), 90));
    // First the alpha plane is lacking, then the colour plane. Either one makes all three ways of
    // coding return nothing.
    for (const KvxSourcePicture& lacking : {KvxSourcePicture{picture.view().first, {}}, {{}, picture.view().second}}) {
        EXPECT_TRUE(whole.progressive(lacking).empty());
        EXPECT_TRUE(fields.interlaced(lacking).empty());
        EXPECT_TRUE(fields.field(lacking, 1).empty());
    }
    // Each field would have as many lines as the whole picture.
    EXPECT_TRUE(whole.interlaced(picture.view()).empty());
}

TEST(encoder, is_not_created_for_an_unknown_kind_or_an_unusable_size) {
    const auto created = [](int width, int height, uint32_t kind) {
        // The handle takes the new context and destroys it at the end of the expression, so the
        // many calls below leave nothing behind.
        return KvxEncoderHandle(KvxEncoderCreateProgressive({.width = width, .height = height}, kind, 90)) != nullptr;
    };
    // The largest width, the smallest height with a negative sign, and a fourcc in small letters
    // are all accepted.
    EXPECT_TRUE(created(16384, -1, make_fourcc("kvx9")));
    // Capitals or small letters must be used throughout: "kvx9" is accepted, "Kvx2" is not.
    for (const uint32_t kind : {make_fourcc("KVX6"), make_fourcc("KVX8"), make_fourcc("Kvx2"), make_fourcc("UYVY")}) {
        EXPECT_FALSE(created(16, 16, kind));
    }
    // INT_MIN is among the sides because its negation does not fit an int, so a plain absolute
    // value would overflow.
    for (const int side : {0, 16385, INT_MIN}) {
        EXPECT_FALSE(created(side, 16, make_fourcc("KVX2")));
        EXPECT_FALSE(created(16, side, make_fourcc("KVX2")));
    }
    EXPECT_EQ(KvxEncoderDestroy(nullptr), 0);
}

TEST(encoder, writes_empty_slices_for_an_unknown_picture_format) {
    // 16 bits to a pixel with no compression fourcc matches no known layout, yet the encoder is
    // still created.
    encoder coder(KvxEncoderCreateProgressive({.width = 40, .height = 40, .bit_count = 16}, make_fourcc("KVX2"), 90));
    // After the header come four slices of three bytes, each of which counts just itself. The
    // empty picture is not refused here.
    EXPECT_EQ(coder.progressive({}), (frame_bytes{90, 4, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0}));
    EXPECT_EQ(CompressBegin(*coder.context()), -2);
}

TEST(encoder, set_up_says_whether_the_picture_suits_the_kind) {
    const auto answer = [](KvxColorSpace color_space, uint32_t kind) {
        // The temporary encoder lives until the end of the full expression, so its context is
        // still valid inside CompressBegin.
        return CompressBegin(
            *encoder(KvxEncoderCreateProgressive(source_picture(color_space, 2, 2).format(), kind, 90)).context());
    };
    // Packed 4:2:2 pictures must agree with the kind about alpha, both ways. RGB without alpha is
    // still accepted for a kind with alpha.
    EXPECT_EQ(answer(KvxColorSpace::uyva, make_fourcc("KVX2")), -2);
    EXPECT_EQ(answer(KvxColorSpace::uyvy, make_fourcc("KVX7")), -2);
    EXPECT_EQ(answer(KvxColorSpace::rgb24, make_fourcc("KVX7")), 0);
    EXPECT_EQ(answer(KvxColorSpace::nv12, make_fourcc("KVX0")), 0);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
