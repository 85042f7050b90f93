// The encoder in difference mode: which frames are references, and what each sort holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codec/encoding.h"
#include "codec/plain_encoder.h"
#include "support/cpu_levels.h"

namespace Vellumcore::ZEM::test {
namespace {

constexpr uint32_t kvx2 = make_fourcc("KVX2");

encoder difference_encoder(const source_picture& picture, uint32_t kind, bool interlaced = false) {
    return encoder((interlaced ? KvxEncoderCreateInterlaced : KvxEncoderCreateProgressive)(
        picture.format(KvxDifferenceModeTag), kind, 90));
}

// Works on a copy, so the caller keeps the frame before. A step of 37 is odd and so reaches even
// and odd offsets in turn, which in uyvy means both chroma and luma.
source_picture retouched(source_picture picture) {
    for (size_t i = 0; i < picture.first.size(); i += 37) picture.first[i] ^= 0x18;
    return picture;
}

// Noise, so that no later frame is larger, with the two top left luma blocks of one field flat.
source_picture with_flat_blocks(int left, int right, int field = 0, int fields = 1) {
    source_picture picture(KvxColorSpace::uyvy, 32, 16 * fields);
    for (int i = 0; i < 8 * 16; ++i) {
        picture.first[(i / 16 * fields + field) * 64 + i % 16 * 2 + 1] =
            static_cast<uint8_t>(i % 16 < 8 ? left : right);
    }
    return picture;
}

TEST(difference_encoder, sends_changes_and_can_repeat_any_frame_as_a_reference) {
    at_each_cpu_level([](cpu_level level) {
        for (const uint32_t kind : encoder_kinds) {
            for (const auto& [first, interlaced] : {std::pair{source_picture(KvxColorSpace::uyva, 38, 70), false},
                                                    {source_picture(KvxColorSpace::uyvy, 33, 17), false},
                                                    {source_picture(KvxColorSpace::ya20, 18, 34), true}}) {
                SCOPED_TRACE(testing::Message() << first.width << " wide as KVX" << static_cast<char>(kind >> 24));
                // The same settings go to the plain encoder, whose frame is the expected one. Its
                // third argument, where given, is the picture before, and makes the frame a
                // difference.
                const plain_settings settings{kind, 90, level, interlaced};
                const source_picture second = retouched(first);
                encoder coder = difference_encoder(first, kind, interlaced);
                const auto code = interlaced ? &encoder::interlaced : &encoder::progressive;

                EXPECT_TRUE(coder.reference().empty());
                EXPECT_EQ((coder.*code)(first.view()), plain_frame(settings, first));
                EXPECT_EQ((coder.*code)(second.view()), plain_frame(settings, second, &first));
                // Asking for the reference must not disturb the sequence: the next frame is still
                // a difference from the second picture.
                EXPECT_EQ(coder.reference(), plain_frame(settings, second));
                EXPECT_EQ((coder.*code)(first.view()), plain_frame(settings, first, &second));
            }
        }
    });
}

TEST(difference_encoder, is_off_without_the_tag) {
    const source_picture picture(KvxColorSpace::uyvy, 16, 16);
    // Another tag leaves difference mode off, so the same picture gives the same bytes twice. With
    // the mode on, the second frame would be a difference.
    encoder coder(KvxEncoderCreateProgressive(picture.format(make_fourcc("ADD0")), kvx2, 90));
    EXPECT_EQ(coder.progressive(picture.view()), coder.progressive(picture.view()));
    EXPECT_TRUE(coder.reference().empty());
}

TEST(difference_encoder, sends_references_after_a_frame_that_outgrows_all_before_it) {
    const source_picture noise(KvxColorSpace::uyvy, 32, 32);
    source_picture black = noise;
    std::ranges::fill(black.first, 0);
    encoder coder = difference_encoder(noise, kvx2);
    coder.progressive(black.view());
    EXPECT_EQ(coder.progressive(noise.view()), plain_frame({kvx2, 90, current_cpu_level()}, noise));

    // R stands for a reference, whose first byte is the full quality of 90. Six more follow the
    // noise frame before differences start again, though black frames are smaller.
    std::string sorts;
    for (int i = 0; i < 8; ++i) sorts += coder.progressive(black.view())[0] == 90 ? 'R' : 'd';
    EXPECT_EQ(sorts, "RRRRRRdd");
}

TEST(difference_encoder, sends_a_reference_when_the_quality_changes) {
    const source_picture picture(KvxColorSpace::uyvy, 32, 32);
    encoder coder = difference_encoder(picture, kvx2);
    // The noise cannot fit into 100 bytes, so this frame makes the encoder ask for a lower
    // quality. Lifting the limit afterwards keeps it from falling further.
    KvxEncoderSetFrameBytes(coder.context(), 100);
    coder.progressive(picture.view());
    KvxEncoderSetFrameBytes(coder.context(), 0);  // The lower quality that it asked for is still to come.

    const frame_bytes lowered = plain_frame({kvx2, 86, current_cpu_level()}, picture);
    EXPECT_EQ(coder.progressive(picture.view()), lowered);
    // The change came inside that frame, so no whole frame has been coded since.
    EXPECT_TRUE(coder.reference().empty());
    // The picture and quality are now unchanged, so a difference follows, and its reference has
    // the same bytes as the whole frame before.
    EXPECT_EQ(coder.progressive(picture.view()).at(0), 86 - 50);
    EXPECT_EQ(coder.reference(), lowered);
}

TEST(difference_encoder, handles_a_dc_difference_that_is_out_of_range) {
    // The last field says whether the second frame has to be a reference. 127 makes a DC
    // difference of 2032, within 11 bits, while 128 makes 2048, which needs 12. For 255 the
    // outcome depends on the kind: kvx2 still sends a difference, KVX3 and KVX7 do not.
    const struct {
        int level;  // Two blocks swap 0 and this, which makes a DC difference of 16 times as much.
        uint32_t kind;
        bool reference;
    } cases[] = {{127, make_fourcc("KVX3"), false},
                 {255, kvx2, false},
                 {255, make_fourcc("KVX3"), true},
                 {255, make_fourcc("KVX7"), true},
                 {128, kvx2, true}};
    for (const auto& [level, kind, reference] : cases) {
        // Swapping the start values makes the DC move both ways, so both signs are tried.
        for (const int left : {0, level}) {
            const source_picture before = with_flat_blocks(left, level - left),
                                 after = with_flat_blocks(level - left, left);
            encoder coder = difference_encoder(before, kind);
            coder.progressive(before.view());
            EXPECT_EQ(coder.progressive(after.view()),
                      plain_frame({kind, 90, current_cpu_level()}, after, reference ? nullptr : &before))
                << level << " as KVX" << static_cast<char>(kind >> 24);
        }
    }
}

TEST(difference_encoder, sends_a_reference_whichever_field_has_a_dc_without_a_code) {
    for (const int field : {0, 1}) {
        const source_picture before = with_flat_blocks(0, 128, field, 2), after = with_flat_blocks(128, 0, field, 2);
        encoder frames = difference_encoder(before, kvx2, true);
        frames.interlaced(before.view());
        // One field without a code turns the whole frame into a reference, the other field
        // included.
        EXPECT_EQ(frames.interlaced(after.view()), plain_frame({kvx2, 90, current_cpu_level(), true}, after));

        encoder fields = difference_encoder(before, kvx2, true);
        for (const int index : {0, 1}) fields.field(before.view().field(index), index);
        // When the second field is the one without a code, the first has already gone out as a
        // difference, with 90 - 50 as its first byte. The fields of one picture can then be of
        // different sorts.
        if (field == 1) {
            EXPECT_EQ(fields.field(after.view().field(0), 0)[0], 40);
        }
        // The expected field comes from an encoder without the tag, so it holds the field whole.
        EXPECT_EQ(
            fields.field(after.view().field(field), field),
            encoder(KvxEncoderCreateInterlaced(after.format(), kvx2, 90)).field(after.view().field(field), field));
    }
}

TEST(saved_coefficients, have_room_for_each_slice_and_start_as_zeros) {
    KvxSavedCoefficients whole(*KvxParseFourcc(make_fourcc("KVX1")), {1920, 1080});
    // 1080 lines make 68 rows of macroblocks, 17 for each slice. With 120 macroblocks in a row and
    // 1280 bytes for each, that is 17 * 120 * 1280.
    EXPECT_EQ(whole.slice_bytes(0), 2'611'200U);
    EXPECT_EQ(whole.slice_bytes(3), 2'611'200U);
    // A difference with nothing before it then adds to zeros, as in the model.
    EXPECT_EQ(std::ranges::count(whole.slice(1, 3)->values, 0), 64);

    const KvxSavedCoefficients with_edge(*KvxParseFourcc(kvx2), {18, 20});
    // 18 columns leave a right edge of two, and 20 lines make two rows. The last slice has room
    // for both edge macroblocks, at 2048 bytes each, on top of its equal share.
    EXPECT_EQ(with_edge.slice_bytes(3), with_edge.slice_bytes(0) + 2 * 2048);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
