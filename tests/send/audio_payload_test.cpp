// The bytes that audio becomes.

#include "send/audio_payload.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "support/wire_bytes.h"

namespace Vellumcore::ZEM::test {
namespace {

byte_string packed(const std::vector<float>& planes, int32_t channels, int32_t samples) {
    const auto stride = static_cast<int32_t>(sizeof(float) * planes.size() / channels);
    const audio_payload payload(
        {.channels = channels, .data = planes.data(), .channel_bytes = stride, .samples = samples});
    byte_string bytes(payload.size());
    payload.write(bytes.data());
    return bytes;
}

TEST(audio_payload, scales_each_channel_to_its_peak_and_leaves_out_silent_ones) {
    constexpr float padding = 99;
    const std::vector<float> planes{0.25F, -0.5F, 0, padding, 0, -0.0F, 0, padding, 4, -1, 3, padding};
    EXPECT_EQ(packed(planes, 3, 3),
              joined({record_bytes(std::array{0.5F, 0.0F, 4.0F}),
                      record_bytes(std::array<int16_t, 6>{16383, 32767, -32767, -8191, 0, 24575})}));
    EXPECT_EQ(packed({0, 0, 0, 0}, 2, 2), byte_string(8));
}

TEST(audio_payload, gives_defined_values_to_samples_that_are_no_numbers) {
    EXPECT_EQ(packed({NAN, INFINITY, -INFINITY, 0.5F}, 1, 4),
              joined({record_bytes(0.5F), record_bytes(std::array<int16_t, 4>{0, 32767, -32768, 32767})}));
    // So small a peak makes the scale infinite.
    EXPECT_EQ(packed({1e-37F, 0}, 1, 2),
              joined({record_bytes(1e-37F), record_bytes(std::array<int16_t, 2>{32767, 0})}));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
