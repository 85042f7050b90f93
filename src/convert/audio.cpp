// Conversions between planar float audio and interleaved 16-bit or float audio.
#include "convert/audio.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Vellumcore::ZEM {
namespace {

// Moves samples between two buffer layouts, each described by a byte step per channel and per
// sample. The public functions choose the layouts and a per-sample conversion, and one shared
// loop, convert_samples, does the walking. Only the conversion to 16 bits clips; the float ones
// pass on values beyond full scale.
constexpr int16_t highest_16s = std::numeric_limits<int16_t>::max();
constexpr int16_t lowest_16s = std::numeric_limits<int16_t>::min();
constexpr float full_scale = highest_16s;

// Where the samples of a buffer lie, in bytes. An application's channels may start at any address.
struct sample_layout {
    int64_t channel_step;
    int64_t sample_step;

    // For sample 3 of channel 1, planar audio with channels 4096 bytes apart gives 4096 + 3 * 4 =
    // 4108, and 16-bit stereo gives 1 * 2 + 3 * 4 = 14.
    int64_t offset(int channel, int sample) const { return channel * channel_step + sample * sample_step; }
};

sample_layout planar(int channel_bytes) {
    return {channel_bytes, sizeof(float)};
}

template <class Sample>
sample_layout interleaved(int channels) {
    constexpr int64_t size = sizeof(Sample);
    return {size, channels * size};
}

template <class From, class To, class Convert>
void convert_samples(const From* src, sample_layout from, To* dst, sample_layout to, int samples, int channels,
                     Convert convert) {
    for (int channel = 0; channel < channels; ++channel) {
        for (int sample = 0; sample < samples; ++sample) {
            From value;
            // Copying through memcpy keeps the access valid when the address is not aligned for
            // the sample type.
            std::memcpy(&value, reinterpret_cast<const uint8_t*>(src) + from.offset(channel, sample), sizeof value);
            const To result = convert(value);
            std::memcpy(reinterpret_cast<uint8_t*>(dst) + to.offset(channel, sample), &result, sizeof result);
        }
    }
}

int16_t clipped_16s(float value) {
    // The limits are tested before the cast, since casting a float outside the range of int16_t is
    // undefined. Not-a-number needs its own test because it fails every comparison.
    if (std::isnan(value) || value >= highest_16s) return highest_16s;
    return value <= lowest_16s ? lowest_16s : static_cast<int16_t>(value);
}

}  // namespace

float reference_level(int level_db) {
    // The power is taken in double precision so that every C library rounds it to the same float.
    return static_cast<float>(std::pow(10.0, static_cast<double>(static_cast<float>(level_db) * 0.05F)));
}

void planar_to_interleaved_16s(const float* src, int channel_bytes, int16_t* dst, int samples, int channels,
                               float scale) {
    convert_samples(src, planar(channel_bytes), dst, interleaved<int16_t>(channels), samples, channels,
                    [factor = scale * full_scale](float value) { return clipped_16s(factor * value); });
}

void interleaved_16s_to_planar(const int16_t* src, float* dst, int channel_bytes, int samples, int channels,
                               float level) {
    convert_samples(src, interleaved<int16_t>(channels), dst, planar(channel_bytes), samples, channels,
                    [factor = level / full_scale](int16_t value) { return static_cast<float>(value) * factor; });
}

void planar_to_interleaved_32f(const float* src, int channel_bytes, float* dst, int samples, int channels,
                               float scale) {
    convert_samples(src, planar(channel_bytes), dst, interleaved<float>(channels), samples, channels,
                    [scale](float value) { return scale * value; });
}

void interleaved_32f_to_planar(const float* src, float* dst, int channel_bytes, int samples, int channels,
                               float scale) {
    convert_samples(src, interleaved<float>(channels), dst, planar(channel_bytes), samples, channels,
                    [scale](float value) { return scale * value; });
}

}  // namespace Vellumcore::ZEM
