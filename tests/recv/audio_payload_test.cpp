// Both audio payloads into all three layouts.

#include "recv/audio_payload.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>

#include "support/wire_bytes.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace Receive;
using testing::ElementsAre;

template <class Sample>
std::vector<Sample> converted(const recv_audio_info& info, const byte_string& payload, uint32_t layout,
                              uint32_t stride = 0) {
    EXPECT_TRUE(is_whole_audio_payload(info, payload));
    std::vector<Sample> out(info.channels * (stride > 0 ? stride / sizeof(Sample) : info.samples), 77);
    EXPECT_TRUE(convert_audio_to_planar_float(info, payload, {out.data(), layout, stride}));
    return out;
}

TEST(audio_payload, plain_samples_are_scaled_to_one_or_copied) {
    const recv_audio_info info{.fourcc = fourcc_plain_samples, .samples = 2, .channels = 2};
    const byte_string payload = record_bytes(std::array<int16_t, 4>{32767, -32768, 0, 100});
    EXPECT_THAT(converted<float>(info, payload, fourcc_planar_float),
                ElementsAre(1, 0, -32768 * (1 / 32767.0F), 100 * (1 / 32767.0F)));
    EXPECT_THAT(converted<int16_t>(info, payload, fourcc_planar_16s, 6), ElementsAre(32767, 0, 77, -32768, 100, 77));
    EXPECT_THAT(converted<int16_t>(info, payload, fourcc_plain_samples), ElementsAre(32767, -32768, 0, 100));
    EXPECT_FALSE(convert_audio_to_planar_float(info, payload, {nullptr, make_fourcc("FLTP"), 0}));
}

TEST(audio_payload, silent_channels_carry_no_samples_and_gains_scale_the_others) {
    const recv_audio_info info{.fourcc = fourcc_scaled_samples, .samples = 2, .channels = 4};
    const byte_string payload = joined({record_bytes(std::array<float, 4>{0.5, 0, 2, 0}),
                                        record_bytes(std::array<int16_t, 4>{32767, 20000, -7, -20000})});
    EXPECT_THAT(converted<float>(info, payload, fourcc_planar_float),
                ElementsAre(0.5, -7 * (0.5F / 32767), 0, 0, 20000 * (2.0F / 32767), -20000 * (2.0F / 32767), 0, 0));
    EXPECT_THAT(converted<int16_t>(info, payload, fourcc_planar_16s),
                ElementsAre(16383, -3, 0, 0, 32767, -32768, 0, 0));
    EXPECT_THAT(converted<int16_t>(info, payload, fourcc_plain_samples),
                ElementsAre(16383, 0, 32767, 0, -3, 0, -32768, 0));
}

TEST(audio_payload, a_gain_that_is_no_number_gives_16_bit_silence) {
    const recv_audio_info info{.fourcc = fourcc_scaled_samples, .samples = 1, .channels = 1};
    const byte_string payload = joined({record_bytes(std::nanf("")), record_bytes(int16_t{5})});
    EXPECT_THAT(converted<int16_t>(info, payload, fourcc_planar_16s), ElementsAre(0));
}

TEST(audio_payload, counts_must_fit_the_payload_and_the_limit) {
    const byte_string zeros(8), one_audible = joined({record_bytes(1.0F), byte_string(4)});
    const auto is_whole = [](uint32_t fourcc, int32_t channels, int32_t samples, const byte_string& payload) {
        return is_whole_audio_payload({.fourcc = fourcc, .samples = samples, .channels = channels}, payload);
    };
    EXPECT_TRUE(is_whole(fourcc_plain_samples, 2, 2, zeros));
    EXPECT_FALSE(is_whole(fourcc_plain_samples, 1, 5, zeros));
    EXPECT_TRUE(is_whole(fourcc_plain_samples, 0, 1, {}));
    EXPECT_TRUE(is_whole(fourcc_scaled_samples, 2, 0, zeros));
    EXPECT_FALSE(is_whole(fourcc_scaled_samples, 3, 0, zeros));
    EXPECT_FALSE(is_whole(fourcc_plain_samples, -2, -2, zeros));
    EXPECT_FALSE(is_whole(fourcc_plain_samples, 65536, 65536, zeros));
    EXPECT_FALSE(is_whole(fourcc_planar_float, 1, 1, zeros));
    EXPECT_TRUE(is_whole(fourcc_scaled_samples, 1, 2, one_audible));
    EXPECT_FALSE(is_whole(fourcc_scaled_samples, 1, 3, one_audible));
    EXPECT_FALSE(is_whole(fourcc_scaled_samples, 3, 1, zeros));
    EXPECT_TRUE(is_whole(fourcc_scaled_samples, 2, 1 << 25, zeros));
    EXPECT_FALSE(is_whole(fourcc_scaled_samples, 2, (1 << 25) + 1, zeros));
    EXPECT_TRUE(is_whole(fourcc_plain_samples, 0, 1 << 26, {}));
    EXPECT_FALSE(is_whole(fourcc_plain_samples, 0, (1 << 26) + 1, {}));
    EXPECT_FALSE(is_whole(fourcc_scaled_samples, 0, INT32_MAX, {}));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
