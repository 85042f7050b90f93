// The peak search and the scaling of outgoing audio.
#include "send/audio_payload.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vellumcore::ZEM {
namespace {

constexpr float full_scale = 32767;

float sample_at(const uint8_t* channel, int32_t index) {
    float sample = 0;
    std::memcpy(&sample, channel + sizeof(float) * index, sizeof sample);
    return sample;
}

// An infinite peak would scale every other sample of the channel to nothing, so only finite samples count.
float peak_of(const uint8_t* channel, int32_t samples) {
    float peak = 0;
    for (int32_t i = 0; i < samples; ++i) {
        const float level = std::fabs(sample_at(channel, i));
        if (level > peak && std::isfinite(level)) peak = level;
    }
    return peak;
}

int16_t truncate_to_16_bits(float value) {
    return std::isnan(value) ? int16_t{0} : static_cast<int16_t>(std::clamp(value, -full_scale - 1, full_scale));
}

}  // namespace

audio_payload::audio_payload(const audio_frame_desc& audio) : audio_(audio), peaks_(audio.channels) {
    for (int32_t c = 0; c < audio.channels; ++c) {
        peaks_[c] = peak_of(audio.channel(c), audio.samples);
        if (peaks_[c] != 0) ++audible_channels_;
    }
}

size_t audio_payload::size() const {
    return sizeof(float) * peaks_.size() + sizeof(int16_t) * audible_channels_ * audio_.samples;
}

void audio_payload::write(uint8_t* out) const {
    // Audio without channels has no peaks, and no pointer to them for memcpy.
    std::copy_n(reinterpret_cast<const uint8_t*>(peaks_.data()), sizeof(float) * peaks_.size(), out);
    uint8_t* column = out + sizeof(float) * peaks_.size();
    const size_t step = sizeof(int16_t) * audible_channels_;
    for (int32_t c = 0; c < audio_.channels; ++c) {
        if (peaks_[c] == 0) continue;
        const uint8_t* channel = audio_.channel(c);
        const float scale = full_scale / peaks_[c];
        for (int32_t i = 0; i < audio_.samples; ++i) {
            const int16_t value = truncate_to_16_bits(sample_at(channel, i) * scale);
            std::memcpy(column + step * i, &value, sizeof value);
        }
        column += sizeof(int16_t);
    }
}

}  // namespace Vellumcore::ZEM
