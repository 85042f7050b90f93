// The vertical low-pass filter that hides the combing of woven fields on a progressive display.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vellumcore::ZEM::Receive {

// Replaces each byte, in place, by about (above + 2 * itself + below) / 4. The edge rows count as repeated.
void field_blend_filter(uint8_t* picture, size_t stride, size_t row_bytes, size_t rows);

}  // namespace Vellumcore::ZEM::Receive
