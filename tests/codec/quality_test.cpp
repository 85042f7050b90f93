// Qualities, their quantiser rows, and the rate control that moves between them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "codec/core/quantiser.h"
#include "codec/encoding.h"
#include "codec/front/rate_control.h"

namespace Vellumcore::ZEM::test {
namespace {

using testing::ElementsAre;

// Inputs that cannot be coded move upwards, except that 100 comes down to 99. It is not a plain
// search for the next accepted value: 54 is returned unchanged, yet 53 goes to 56.
TEST(quality, snaps_to_one_that_can_be_coded) {
    for (const auto& [asked, got] : {std::pair{49, 50},
                                     {51, 52},
                                     {53, 56},
                                     {55, 56},
                                     {65, 68},
                                     {73, 76},
                                     {77, 78},
                                     {89, 90},
                                     {91, 92},
                                     {93, 93},
                                     {54, 54},
                                     {99, 99},
                                     {100, 99}}) {
        EXPECT_EQ(KvxSnapQuality(asked), got) << asked;
    }
}

// Arguments 0, 50 and 100 give the default of 96, while 51 is snapped to 52 and 101 is held to 99.
// So 50 can be snapped to but not asked for here.
TEST(quality, of_a_new_encoder_follows_the_argument) {
    const source_picture picture(KvxColorSpace::uyvy, 2, 2);
    for (const auto& [asked, got] : {std::pair{0, 96}, {50, 96}, {51, 52}, {98, 98}, {100, 96}, {101, 99}}) {
        encoder coder(KvxEncoderCreateProgressive(picture.format(), make_fourcc("KVX2"), asked));
        // The first byte of a coded frame is its quality, which lets the test read it without
        // decoding.
        EXPECT_EQ(coder.progressive(picture.view())[0], got) << asked;
    }
}

// Multiplier times step stays near 2^19: at 96, 8192 * 64 is exactly 524288 and 6898 * 76 is
// 524248. The leading step of 16 would need 32768, one more than a signed 16-bit value holds,
// hence 32767. The second multiplier doubles from 96 to 98, and at 99 it meets the same limit.
TEST(quality, gives_the_known_quantiser_rows) {
    const KvxQuantiser at_96 = KvxMakeQuantiser(96), at_98 = KvxMakeQuantiser(98);
    EXPECT_THAT(std::vector(at_96.multipliers, at_96.multipliers + 4), ElementsAre(32767, 8192, 6898, 5958));
    EXPECT_THAT(std::vector(at_96.steps, at_96.steps + 4), ElementsAre(16, 64, 76, 88));
    EXPECT_THAT(std::vector(at_98.multipliers, at_98.multipliers + 4), ElementsAre(32767, 16384, 13797, 11915));
    EXPECT_EQ(KvxMakeQuantiser(99).multipliers[1], 32767);
    EXPECT_EQ(KvxMakeQuantiser(50).steps[63], 4150);
}

// Progressive, so the target is the whole byte count and is not halved for a field.
KvxRateControl aiming_at(int bytes) {
    KvxRateControl control;
    KvxSetRateTargets(control, bytes, true);
    return control;
}

// Reports one coded field in the order the control expects: the size enters the history, the run
// of small differences is judged, and the request is taken. Zero means no change.
int request_after(KvxRateControl& control, int size, int quality, bool difference = false) {
    KvxRateUpdate(control, size, quality, difference);
    KvxRateDifferenceStep(control, size, quality, difference);
    return control.take_requested_quality();
}

// With target t and e = t / 8 in whole numbers, a size above t + e lowers the quality and one
// above t + 9e lowers it by five: for 80,000 these are 90,000 and 170,000. A small field raises
// it, but not past 97, and a small difference alone does not. A target of 7 makes e zero, so 8
// bytes already cost five steps.
TEST(rate_control, steps_by_how_far_a_field_is_from_the_target) {
    const struct {
        int target, size, quality;
        bool difference;
        int request;
    } cases[] = {{80'000, 175'000, 90, false, 85}, {80'000, 170'000, 90, false, 86}, {80'000, 95'000, 90, true, 89},
                 {80'000, 90'000, 90, false, 0},   {80'000, 70'000, 90, false, 0},   {80'000, 65'000, 90, false, 91},
                 {80'000, 25'000, 90, false, 95},  {80'000, 25'000, 96, false, 97},  {80'000, 25'000, 97, false, 0},
                 {80'000, 25'000, 90, true, 0},    {0, 175'000, 90, false, 0},       {7, 8, 90, false, 85}};
    for (const auto& [target, size, quality, difference, request] : cases) {
        KvxRateControl control = aiming_at(target);
        EXPECT_EQ(request_after(control, size, quality, difference), request) << size << " at " << quality;
        // Taking a request clears it, so it cannot be applied twice.
        EXPECT_EQ(control.take_requested_quality(), 0);
    }
}

// Both halvings drop the remainder: 1,001 bytes give a field 500 and a margin of 62, so 562 is
// accepted and 563 is not, and five steps down start above 500 + 9 * 62 = 1,058. One byte for two
// fields leaves a target of zero, which turns the control off.
TEST(rate_control, aims_a_field_of_two_at_half_the_bytes_of_a_frame) {
    // Each size lies on or just past the threshold of a step, as the byte target of a frame puts it.
    const struct {
        int bytes_per_frame;
        bool progressive;
        int size, request;
    } cases[] = {{100'000, true, 112'500, 0},
                 {100'000, true, 112'501, 89},
                 {100'000, true, 212'501, 85},
                 {100'000, true, 87'500, 0},
                 {100'000, true, 87'499, 91},
                 {100'000, true, 37'499, 95},
                 {100'000, false, 56'250, 0},
                 {100'000, false, 56'251, 89},
                 {100'000, false, 106'251, 85},
                 {100'000, false, 43'749, 91},
                 {100'000, false, 18'749, 95},
                 {1'001, false, 562, 0},
                 {1'001, false, 563, 89},
                 {1'001, false, 1'058, 86},
                 {1'001, false, 1'059, 85},
                 {1'001, false, 438, 0},
                 {1'001, false, 437, 91},
                 {1'001, false, 189, 95},
                 {7, true, 6, 95},
                 {1, false, 1'000'000, 0},
                 {1, false, 0, 0}};
    for (const auto& [bytes_per_frame, progressive, size, request] : cases) {
        KvxRateControl control;
        KvxSetRateTargets(control, bytes_per_frame, progressive);
        EXPECT_EQ(request_after(control, size, 90), request) << size << " against " << bytes_per_frame;
    }
}

// The mean is (3 * 80,000 + 175,000) / 4 = 103,750, which costs one step. Judged alone, the last
// field would cost five.
TEST(rate_control, judges_the_mean_of_four_fields_once_it_has_them) {
    KvxRateControl control = aiming_at(80'000);
    for (int i = 0; i < 3; ++i) request_after(control, 80'000, 90);
    EXPECT_EQ(request_after(control, 175'000, 90), 89);
}

TEST(rate_control, raises_the_quality_after_four_small_differences_and_then_answers_more_softly) {
    for (const auto& [mean, request] : {std::pair{120'000, 0}, {140'000, 96}, {175'000, 94}}) {
        KvxRateControl control = aiming_at(80'000);
        request_after(control, 17'000, 97, true);
        request_after(control, 17'000, 97);  // A reference starts the count again.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(request_after(control, 17'000, 97, true), 0);
        EXPECT_EQ(request_after(control, 17'000, 97, true), 98);
        // Three earlier sizes of 17,000 are still in the history, so this size brings the mean of
        // four to exactly `mean`. For 140,000 it is 509,000.
        EXPECT_EQ(request_after(control, 4 * mean - 3 * 17'000, 98), request);
    }
}

// The calls share one encoder, so each starts from the quality and size history that the one
// before left behind. Reordering them changes the results.
TEST(rate_control, moves_an_encoder_down_to_the_lowest_quality_and_back_up_to_97) {
    const source_picture picture(KvxColorSpace::uyvy, 32, 32);
    encoder coder(KvxEncoderCreateInterlaced(picture.format(), make_fourcc("KVX2"), 98));
    const auto qualities = [&](int target, size_t frames) {
        KvxEncoderSetFrameBytes(coder.context(), target);
        std::vector<int> result(frames);
        for (int& quality : result) quality = coder.interlaced(picture.view())[0];
        return result;
    };
    // The target is for both fields together, so this one is met.
    const auto size = static_cast<int>(coder.interlaced(picture.view()).size());
    EXPECT_THAT(qualities(size, 2), ElementsAre(98, 98));
    // A frame is coded before its size can be judged, so the first still shows 98 and the lower
    // quality appears in the second.
    EXPECT_THAT(qualities(size * 2 / 3, 2), ElementsAre(98, 96));
    EXPECT_THAT(qualities(20, 30).back(), testing::AllOf(testing::Gt(50), testing::Le(56)));
    EXPECT_EQ(qualities(1'000'000, 20).back(), 97);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
