// The block coder for one block at a time, and the choice between the two widths.
#include "codec/asm/block_coder.h"

#include "codec/asm/block_coder_body.h"

namespace Vellumcore::ZEM {

const KvxBlockCoder& KvxBlockCoderFor(cpu_level level) {
    return level == cpu_level::avx2 ? KvxAvx2BlockCoder : lanes::block_coder;
}

}  // namespace Vellumcore::ZEM
