// Decodes the lossless alpha plane that follows a macroblock's colour blocks.
#pragma once

#include "codec/core/bit_reader.h"
#include "codec/core/decoded_blocks.h"

namespace Vellumcore::ZEM {

// Replaces the alpha of `samples`, whose last line predicts the new first one. False when a run leaves its half.
bool KvxDecodeLosslessAlpha(KvxBitReader& reader, KvxMacroblockSamples& samples);

}  // namespace Vellumcore::ZEM
