// The macroblock decoder's work area, its baseline build, and the choice among its builds.
#include "codec/asm/fast_decoder.h"

#include <algorithm>
#include <cstring>

#include "codec/asm/fast_decoder_body.h"

namespace Vellumcore::ZEM {

KvxDecoderFrame::KvxDecoderFrame(const KvxStreamKind& kind, const uint16_t (&natural_steps)[KvxBlockCoefficients],
                                 KvxBlockRules rules, const KvxBitReader& reader, KvxBlock* saved)
    : reader(reader),
      saved(saved),
      rules(rules),
      chroma_lines((KvxColorBlockCount(kind.chroma) - KvxLumaBlocks) / 2 * KvxBlockSize),
      dct_alpha(kind.alpha == KvxAlpha::dct) {
    for (int i = 0; i < KvxBlockCoefficients; ++i) {
        int16_t* const step = steps.values + KvxCoefficientPair::place_of(i);
        step[0] = step[KvxBlockSize] = static_cast<int16_t>(natural_steps[i]);
    }
    reset_prediction();
}

void KvxDecoderFrame::reset_prediction() {
    std::ranges::fill(dc_predictors, 0);
    // This is also all the alpha that a stream without any gets.
    std::memset(samples.lines + KvxMacroblockSamples::alpha, KvxOpaqueAlpha, KvxMacroblockSize * sizeof(KvxSampleLine));
}

bool KvxDecodeMacroblockFast(KvxDecoderFrame& frame) {
    return decode_macroblock(frame);
}

KvxMacroblockDecoder KvxFastDecoderFor(cpu_level level) {
    if (level == cpu_level::avx2) return avx2::KvxDecodeMacroblockFast;
    return level == cpu_level::avx ? avx::KvxDecodeMacroblockFast : KvxDecodeMacroblockFast;
}

}  // namespace Vellumcore::ZEM
