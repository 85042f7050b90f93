// The most that the library accepts from an application or a peer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vellumcore::ZEM::limits {

// Pixels on either side of a picture.
constexpr int picture_side = 16384;
// One message on the wire, or one buffer of decoded audio.
constexpr size_t message_bytes = size_t{256} << 20;
constexpr size_t text_bytes = size_t{16} << 20;
// Float samples in one buffer of audio, all its channels together, and so in each channel even where there are none.
// A channel's bytes then fit the 32-bit strides of audio records.
constexpr size_t audio_samples = message_bytes / sizeof(float);
// Elements nested in one another.
constexpr int xml_depth = 64;
// Elements, attributes and runs of text in one document. Parsed, each takes up to a hundred bytes however short it was.
constexpr size_t xml_nodes = size_t{1} << 19;

constexpr bool picture_fits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= picture_side && height <= picture_side;
}

}  // namespace Vellumcore::ZEM::limits
