// The vertical half of general resampling: one row mixed from two.
#pragma once

#include <cstdint>

namespace Vellumcore::ZEM {

// Each byte becomes upper x (64 - phase) + lower x phase >> 6, for a phase of 0 to 64.
void blend_rows(uint8_t* dst, const uint8_t* upper, const uint8_t* lower, int phase, int64_t row_bytes);

}  // namespace Vellumcore::ZEM
