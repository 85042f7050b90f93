// The two audio payloads and the three layouts that they are read into.
#include "recv/audio_payload.h"

#include <algorithm>
#include <cmath>

#include "core/byte_order.h"
#include "core/limits.h"

namespace Vellumcore::ZEM::Receive {
namespace {

// A payload that is at least as long as its gains.
class audio_view {
public:
    audio_view(const recv_audio_info& info, std::span<const uint8_t> payload)
        : gains_(payload.first(gain_bytes(info))), values_(payload.subspan(gain_bytes(info))) {
        for (int32_t channel = 0; channel < info.channels; ++channel) audible_channels_ += gain(channel) != 0;
    }

    static size_t gain_bytes(const recv_audio_info& info) {
        return info.fourcc == fourcc_scaled_samples ? sizeof(float) * info.channels : 0;
    }

    float gain(size_t channel) const { return gains_.empty() ? 1 : load_le<float>(&gains_[sizeof(float) * channel]); }

    bool holds(size_t samples) const { return values_.size() >= sizeof(int16_t) * audible_channels_ * samples; }

    // `place` counts the audible channels only.
    float value(size_t place, size_t sample) const {
        return load_le<int16_t>(&values_[sizeof(int16_t) * (sample * audible_channels_ + place)]);
    }

private:
    std::span<const uint8_t> gains_;
    std::span<const uint8_t> values_;
    size_t audible_channels_ = 0;
};

float as_float(float value, float gain) {
    return value * (gain / 32767.0F);
}

int16_t as_16s(float value, float gain) {
    const float scaled = value * gain;
    return static_cast<int16_t>(std::isnan(scaled) ? 0 : std::clamp(scaled, -32768.0F, 32767.0F));
}

// The steps are the bytes from one channel to the next, and from one sample of a channel to the next.
template <auto convert>
void write_samples(const recv_audio_info& info, const audio_view& audio, void* data, size_t channel_step,
                   size_t sample_step) {
    size_t place = 0;
    for (int32_t channel = 0; channel < info.channels; ++channel) {
        const float gain = audio.gain(channel);
        uint8_t* out = static_cast<uint8_t*>(data) + channel * channel_step;
        for (int32_t sample = 0; sample < info.samples; ++sample) {
            store_le(out + sample * sample_step, gain == 0 ? convert(0, 0) : convert(audio.value(place, sample), gain));
        }
        place += gain != 0;
    }
}

}  // namespace

bool audio_fits(const recv_audio_info& info) {
    constexpr int64_t most = limits::audio_samples;
    return info.channels >= 0 && info.samples >= 0 && info.samples <= most &&
           int64_t{info.channels} * info.samples <= most;
}

bool is_whole_audio_payload(const recv_audio_info& info, std::span<const uint8_t> payload) {
    if (info.fourcc != fourcc_plain_samples && info.fourcc != fourcc_scaled_samples) return false;
    // Every channel takes a gain or a sample, so that a tiny payload cannot keep us counting channels.
    if (!audio_fits(info) || payload.size() < std::max(audio_view::gain_bytes(info), sizeof(int16_t) * info.channels)) {
        return false;
    }
    return audio_view(info, payload).holds(info.samples);
}

bool convert_audio_to_planar_float(const recv_audio_info& info, std::span<const uint8_t> payload,
                                   const audio_destination& destination) {
    const audio_view audio(info, payload);
    const auto plane_step = [&](size_t sample_bytes) {
        return destination.stride > 0 ? destination.stride : sample_bytes * info.samples;
    };
    switch (destination.fourcc) {
        case fourcc_planar_float:
            write_samples<as_float>(info, audio, destination.data, plane_step(sizeof(float)), sizeof(float));
            return true;
        case fourcc_planar_16s:
            write_samples<as_16s>(info, audio, destination.data, plane_step(sizeof(int16_t)), sizeof(int16_t));
            return true;
        case fourcc_plain_samples:
            write_samples<as_16s>(info, audio, destination.data, sizeof(int16_t), sizeof(int16_t) * info.channels);
            return true;
        default: return false;
    }
}

}  // namespace Vellumcore::ZEM::Receive
