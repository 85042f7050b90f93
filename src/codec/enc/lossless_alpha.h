// Writes a macroblock's alpha as a lossless plane.
#pragma once

#include <cstddef>

#include "codec/core/bit_writer.h"
#include "codec/core/block_pairs.h"

namespace Vellumcore::ZEM {

// Eleven bits for each sample, and two end codes.
inline constexpr size_t KvxMaxLosslessAlphaBytes = 353;

// Codes 16 lines. `above` predicts the first, and becomes the last.
void KvxEncodeLosslessAlpha(const KvxSampleLine* lines, KvxSampleLine& above, KvxBitWriter& writer);

}  // namespace Vellumcore::ZEM
