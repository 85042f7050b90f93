// The block coder for both blocks of a pair at once.
#include "codec/asm/block_coder_body.h"

namespace Vellumcore::ZEM {

constinit const KvxBlockCoder KvxAvx2BlockCoder = lanes::block_coder;

}  // namespace Vellumcore::ZEM
