// Reads the 16-bit samples of a received audio message into the layout that its taker asks for.
#pragma once

#include <cstdint>
#include <span>

#include "core/fourcc.h"
#include "zem/plugin.h"

namespace Vellumcore::ZEM::Receive {

// Interleaved 16-bit samples: a payload, and also a layout to ask for.
constexpr uint32_t fourcc_plain_samples = make_fourcc("sowt");
// A payload with a float gain for each channel, then interleaved 16-bit samples of the channels whose gain is not 0.
constexpr uint32_t fourcc_scaled_samples = make_fourcc("fowt");
constexpr uint32_t fourcc_planar_float = make_fourcc("FLTp");
constexpr uint32_t fourcc_planar_16s = make_fourcc("PCMp");

// Whether the counts are not negative, and as floats the samples stay within the limit, both all the channels together
// and one channel alone. Audio may be empty.
bool audio_fits(const recv_audio_info& info);

// Whether the audio fits, and the payload is of a known kind and holds all of it.
bool is_whole_audio_payload(const recv_audio_info& info, std::span<const uint8_t> payload);

struct audio_destination {
    void* data = nullptr;
    uint32_t fourcc = 0;
    uint32_t stride = 0;  // Bytes from plane to plane; 0 for no gaps.
};

// The payload must be whole. False, with nothing written, for a layout that is none of the three.
bool convert_audio_to_planar_float(const recv_audio_info& info, std::span<const uint8_t> payload,
                                   const audio_destination& destination);

}  // namespace Vellumcore::ZEM::Receive
