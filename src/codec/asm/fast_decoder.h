// Decodes the transformed blocks of one macroblock into samples.
#pragma once

#include <cstdint>

#include "codec/core/bit_reader.h"
#include "codec/core/decoded_blocks.h"
#include "codec/core/saved_coefficients.h"
#include "codec/core/stream_kind.h"
#include "core/cpu.h"

namespace Vellumcore::ZEM {

// How a block's coefficients become samples.
struct KvxBlockRules {
    KvxFrameMode mode;
    // A block without AC codes is filled with its DC, rounded down. The transform would round most lines to nearest.
    bool fill_flat;
    // A DC too large for twelve bits wraps around, where it would otherwise give white.
    bool wrap_dc;
};

// The work area of one slice, which carries its state from macroblock to macroblock.
struct KvxDecoderFrame {
    // `saved` has room for every block of the slice, or is null in plain mode.
    KvxDecoderFrame(const KvxStreamKind& kind, const uint16_t (&natural_steps)[KvxBlockCoefficients],
                    KvxBlockRules rules, const KvxBitReader& reader, KvxBlock* saved);

    // For the start of a row, and for each macroblock at the right edge.
    void reset_prediction();

    KvxMacroblockSamples samples{};  // Its last line of alpha predicts the next lossless plane.
    KvxCoefficientPair coefficients{};
    KvxCoefficientPair steps{};
    KvxBitReader reader;
    KvxBlock* saved;  // Kept pair by pair, in the order of KvxCoefficientPair.
    int16_t dc_predictors[KvxComponentCount] = {};
    KvxBlockRules rules;
    int chroma_lines;
    bool dct_alpha;
};

// Fills the frame's samples and moves it on past the blocks; a lossless alpha plane is left to the caller. False when
// a block has more than 64 coefficients, after which the frame is of no further use. All three give the same samples.
using KvxMacroblockDecoder = bool (*)(KvxDecoderFrame& frame);
bool KvxDecodeMacroblockFast(KvxDecoderFrame& frame);
namespace avx {
bool KvxDecodeMacroblockFast(KvxDecoderFrame& frame);
}
namespace avx2 {
bool KvxDecodeMacroblockFast(KvxDecoderFrame& frame);
}

KvxMacroblockDecoder KvxFastDecoderFor(cpu_level level);

}  // namespace Vellumcore::ZEM
