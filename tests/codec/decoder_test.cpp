// Sound frames into pictures: made-up ones against the plain model, and the encoder's against their source.
#include <gtest/gtest.h>

#include <algorithm>

#include "codec/decoder_model.h"
#include "codec/decoding.h"
#include "support/cpu_levels.h"

namespace Vellumcore::ZEM::test {
namespace {

using enum KvxColorSpace;

constexpr uint32_t kvx0 = make_fourcc("KVX0");
constexpr uint32_t kvx2 = make_fourcc("KVX2");
constexpr uint32_t kvx7 = make_fourcc("KVX7");

// The height counts the lines of all fields together, and bottom_up means that the first line is
// last in memory.
struct shape {
    int width;
    int height;
    int fields;
    bool bottom_up;
};

// A view of `size` with guard pixels to the right of every line, and guard lines above and below.
struct guarded_picture : target_picture {
    guarded_picture(KvxColorSpace output, const shape& size)
        : target_picture(output, size.width + 3, size.height + 4), bottom_up(size.bottom_up) {}

    // In either direction one guard line comes before the picture's first line, and in the first
    // plane three follow its last. A bottom-up view starts near the end of the buffer and steps
    // back by a negative stride.
    KvxTargetPicture inside() {
        const auto place = [&](KvxPlane<uint8_t> plane, int lines) -> KvxPlane<uint8_t> {
            if (lines == 0) return {};
            return {plane.line(bottom_up ? lines - 2 : 1), bottom_up ? -plane.stride : plane.stride};
        };
        return {place(target().first, height), place(target().second, KvxSecondPlaneLines(color_space, height))};
    }

    bool bottom_up;
};

// Makes the whole sequence once with the model, then decodes the same bytes at each CPU level. The
// decoder is new for each level but kept from frame to frame, since a difference adds to what came
// before. Comparing the pictures with their guards also finds writes outside the pixels that the
// model draws.
void expect_model_sequence(uint32_t kind, KvxColorSpace output, const shape& size,
                           std::initializer_list<KvxFrameMode> modes, std::mt19937& random) {
    const int quality = std::array{52, 90, 99}[random() % 3];
    // Each field has its own model, because a difference adds to the same field of the frame
    // before.
    std::vector models(size.fields, model_field(*KvxParseFourcc(kind), output, size.width, size.height / size.fields));
    std::vector<std::pair<frame_bytes, guarded_picture>> sequence;
    for (const KvxFrameMode mode : modes) {
        guarded_picture expected(output, size);
        std::vector<field_bits> fields;
        for (int field = 0; field < size.fields; ++field) {
            fields.push_back(models[field].make_up(quality, mode, random));
            models[field].draw(size.fields == 1 ? expected.inside() : expected.inside().field(field));
        }
        // A first byte of quality less 50 marks a difference, so 90 is sent as 40.
        sequence.emplace_back(frame_of(quality - (mode == KvxFrameMode::difference ? 50 : 0), fields), expected);
    }
    at_each_cpu_level([&](cpu_level) {
        // The first mode decides for the whole sequence, so plain frames cannot be mixed with the
        // other two here.
        const uint32_t tag = *modes.begin() == KvxFrameMode::plain ? 0 : KvxDifferenceModeTag;
        const auto decoder = decoder_for(source_picture(output, size.width, size.height), kind, tag);
        for (const auto& [frame, expected] : sequence) {
            guarded_picture picture(output, size);
            ASSERT_EQ(KvxDecompressFrame(decoder.get(), picture.inside(), frame), 0);
            ASSERT_TRUE(picture == expected);
        }
    });
}

class decoder_of_kind : public testing::TestWithParam<uint32_t> {};

TEST_P(decoder_of_kind, matches_the_model_in_every_output_and_mode) {
    // 49 lines leave a last row of one line in the slice with the right edge, which the layouts with a chroma plane
    // cannot show. 17 pixels make no right edge.
    constexpr shape shapes[] = {{38, 84, 1, false}, {39, 49, 1, true}, {17, 49, 1, false},
                                {19, 39, 2, false}, {17, 33, 2, true}, {7, 5, 1, false}};
    // Seeding with the kind gives each kind its own frames, and the same ones in each run of a
    // build.
    std::mt19937 random(GetParam());
    for (const KvxColorSpace output : encoder_inputs) {
        for (const shape& size : shapes) {
            SCOPED_TRACE(testing::Message() << KvxTraitsOf(output).name << ' ' << size.width << 'x' << size.height);
            using enum KvxFrameMode;
            expect_model_sequence(GetParam(), output, size, {plain}, random);
            // The second difference adds to a sum that already holds one, not to the reference
            // itself.
            expect_model_sequence(GetParam(), output, size, {reference, difference, difference}, random);
        }
    }
}

// One decoder follows twenty frames, while a new one decodes each of them from the encoder's
// reference alone. A rounding error that the differences carried along would make the two pictures
// part.
TEST_P(decoder_of_kind, follows_a_difference_sequence_without_drift) {
    source_picture source(ayuv, 70, 52);
    encoder differences(KvxEncoderCreateInterlaced(source.format(KvxDifferenceModeTag), GetParam(), 90));
    const auto decoder = decoder_for(source, GetParam(), KvxDifferenceModeTag);
    std::mt19937 random(1);
    for (int i = 0; i < 20; ++i) {
        for (int change = 0; change < 200; ++change) source.first[random() % source.first.size()] += 40;
        const frame_bytes frame = differences.interlaced(source.view());
        // Only the first frame may be a reference. Another one later on would hide drift, so the
        // test insists on 90 - 50.
        ASSERT_EQ(frame[0], i == 0 ? 90 : 40);
        target_picture followed(ayuv, 70, 52), afresh(ayuv, 70, 52);
        ASSERT_EQ(KvxDecompressFrame(decoder.get(), followed.target(), frame), 0);
        const auto joining = decoder_for(source, GetParam(), KvxDifferenceModeTag);
        ASSERT_EQ(KvxDecompressFrame(joining.get(), afresh.target(), differences.reference()), 0);
        ASSERT_TRUE(followed == afresh) << i;
    }
}

// A fourcc has its last character in the top byte, so the tests of KVX2 are named KVX2.
INSTANTIATE_TEST_SUITE_P(, decoder_of_kind, testing::ValuesIn(encoder_kinds),
                         [](const auto& kind) { return std::string("KVX") + static_cast<char>(kind.param >> 24); });

TEST(decoder, gives_the_same_picture_on_its_four_workers) {
    source_picture source(uyvy, 2048, 1016);
    encoder differences(KvxEncoderCreateProgressive(source.format(KvxDifferenceModeTag), kvx0, 52));
    // One more column is not coded, but keeps a decoder on the caller's thread.
    KvxFormatHeader odd = source.format(KvxDifferenceModeTag);
    ++odd.width;
    const KvxDecoderHandle serial(KvxDecoderCreateProgressive(odd, kvx0));
    const auto threaded = decoder_for(source, kvx0, KvxDifferenceModeTag);
    // Without this check the comparison could pass with both decoders working in the same way.
    ASSERT_TRUE(threaded->workers.threaded() && !serial->workers.threaded());
    target_picture picture(uyvy, 2048, 1016, 2), expected = picture;
    // The first byte 2 is 52 - 50, a difference. The division makes the first fill 19230 bytes
    // long and the second 500000, so the difference has plenty of changes to carry.
    for (const int first_byte : {52, 2}) {
        std::fill_n(source.first.begin(), 1'000'000 / first_byte, 128);
        const frame_bytes frame = differences.progressive(source.view());
        ASSERT_EQ(frame[0], first_byte);
        ASSERT_EQ(KvxDecompressFrame(threaded.get(), picture.target(), frame), 0);
        ASSERT_EQ(KvxDecompressFrame(serial.get(), expected.target(), frame), 0);
        EXPECT_TRUE(picture == expected);
    }
}

// Alpha has to come back exactly even at quality 60, which applies to the lossy part. In uyva the
// second plane holds just alpha, so comparing it leaves luma and chroma out.
TEST(decoder, returns_lossless_alpha_exactly) {
    const source_picture source(uyva, 70, 84);
    for (const uint32_t kind : {make_fourcc("KVX1"), make_fourcc("KVX3"), make_fourcc("KVX5")}) {
        const frame_bytes frame =
            encoder(KvxEncoderCreateInterlaced(source.format(), kind, 60)).interlaced(source.view());
        EXPECT_EQ(decoded(frame, kind, uyva, 70, 84).second, source.second);
    }
}

TEST(decoder, decodes_single_fields_as_in_a_whole_frame_also_after_a_progressive_one) {
    const source_picture source(uyva, 38, 42);
    encoder fields(KvxEncoderCreateInterlaced(source.format(), kvx7, 90));
    const frame_bytes both = fields.interlaced(source.view());
    const target_picture expected = decoded(both, kvx7, uyva, 38, 42);

    const KvxDecoderHandle decoder(KvxDecoderCreateInterlaced(source.format(), kvx7));
    target_picture picture(uyva, 38, 42, 2);
    const frame_bytes progressive =
        encoder(KvxEncoderCreateProgressive(source.format(), kvx7, 90)).progressive(source.view());
    // This leaves a frame of one field behind in the decoder, which must not affect the single
    // fields that follow.
    ASSERT_EQ(KvxDecompressFrame(decoder.get(), picture.target(), progressive), 0);
    for (const int field : {0, 1}) {
        const frame_bytes alone = fields.field(source.view().field(field), field);
        ASSERT_EQ(KvxDecompressField(decoder.get(), picture.target().field(field), alone, field), 0);
    }
    EXPECT_TRUE(picture == expected);

    // The second round starts from an undecoded picture, so it cannot pass on what the first round
    // wrote. It takes each field out of the frame that holds both.
    picture = target_picture(uyva, 38, 42, 2);
    ASSERT_EQ(KvxDecompressFirstField(decoder.get(), picture.target().field(0), both), 0);
    ASSERT_EQ(KvxDecompressField(decoder.get(), picture.target().field(1), both, 1), 0);
    EXPECT_TRUE(picture == expected);
}

TEST(decoder, takes_quality_and_mode_from_the_first_byte) {
    using enum KvxFrameMode;
    // Each row has the first byte, then the quality and mode it must lead to, and the rows build
    // on each other. 40 counts as a reference while quality 96 is in force, and as a difference
    // once it is 90. 0 and 100 both leave 90 in force, but only 0 is a difference.
    const std::tuple<int, int, KvxFrameMode> steps[] = {
        {50, 96, reference},  {46, 96, difference}, {200, 96, reference}, {40, 90, reference},
        {40, 90, difference}, {0, 90, difference},  {100, 90, reference}, {51, 52, reference},
    };
    target_picture picture(uyvy, 16, 16), expected(uyvy, 16, 16);
    const auto decoder = decoder_for(picture, kvx2, KvxDifferenceModeTag);
    // Model and decoder both live through all the steps, since each difference needs the
    // coefficients of the step before.
    model_field model(*KvxParseFourcc(kvx2), uyvy, 16, 16);
    std::mt19937 random(1);
    for (const auto& [first_byte, quality, mode] : steps) {
        const frame_bytes frame = frame_of(first_byte, {model.make_up(quality, mode, random)});
        model.draw(expected.target());
        ASSERT_EQ(KvxDecompressFirstField(decoder.get(), picture.target(), frame), 0);
        EXPECT_TRUE(picture == expected) << first_byte;
    }
}

TEST(decoder, decodes_the_right_edge_only_when_six_bytes_are_left) {
    // A mid-grey macroblock takes five bytes.
    field_bits slices;
    // Four luma blocks of 7 bits and two chroma blocks of 6 make 40 bits. They go into the last
    // slice, where the right edge is coded.
    slices[3].put("100 0110 100 0110 100 0110 100 0110 00 0110 00 0110");
    EXPECT_TRUE(decoded(frame_of(96, {slices}), kvx0, nv24, 1, 16) == source_picture(nv24, 1, 16, 99));
    // One more bit opens a sixth byte. Now the macroblock counts, and its DC of 0 gives 128 in
    // each pixel, where before the picture kept its starting bytes.
    slices[3].put("0");
    EXPECT_EQ(decoded(frame_of(96, {slices}), kvx0, nv24, 1, 16).first, std::vector<uint8_t>(16, 128));
}

TEST(decoder, refuses_unknown_kinds_and_writes_nothing_into_an_unknown_format) {
    target_picture picture(uyvy, 16, 16);
    EXPECT_FALSE(decoder_for(picture, make_fourcc("KVX6")));
    EXPECT_EQ(KvxDecoderCreateInterlaced({.width = 16, .height = 0}, kvx0), nullptr);
    EXPECT_EQ(KvxDecoderDestroy(nullptr), 0);

    // Only the bit count describes this format, with no tag to name a layout. The decoder is still
    // created and reports success, so the picture itself has to show that nothing was written.
    const KvxDecoderHandle decoder(KvxDecoderCreateProgressive({.width = 16, .height = 16, .bit_count = 16}, kvx0));
    EXPECT_EQ(KvxDecompressFrame(decoder.get(), picture.target(), frame_of(96, {field_bits{}})), 0);
    EXPECT_TRUE(picture == source_picture(uyvy, 16, 16));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
