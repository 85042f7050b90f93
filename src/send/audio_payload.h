// Packs planar float audio as it travels: each channel's peak, then 16-bit samples scaled to those peaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "send/frame_desc.h"

namespace Vellumcore::ZEM {

class audio_payload {
public:
    // Measures the peaks. The samples are read again by `write`.
    explicit audio_payload(const audio_frame_desc& audio);

    size_t size() const;

    // Writes `size()` bytes. A sample that is not a number becomes 0, and an infinite one the end of the scale.
    void write(uint8_t* out) const;

private:
    audio_frame_desc audio_;
    std::vector<float> peaks_;
    size_t audible_channels_ = 0;  // Silent channels carry no samples.
};

}  // namespace Vellumcore::ZEM
