// The macroblock decoder for processors with AVX2.
#include "codec/asm/fast_decoder_body.h"

namespace Vellumcore::ZEM::avx2 {

bool KvxDecodeMacroblockFast(KvxDecoderFrame& frame) {
    return decode_macroblock(frame);
}

}  // namespace Vellumcore::ZEM::avx2
