// The vectorised steps that turn a macroblock's samples into bits.
#pragma once

#include <cstdint>

#include "codec/core/bit_writer.h"
#include "codec/core/block_pairs.h"
#include "codec/core/stream_kind.h"
#include "core/cpu.h"

namespace Vellumcore::ZEM {

// What runs on from block to block within a slice.
struct KvxBlockStream {
    KvxBitWriter writer;
    int dc_predictors[KvxComponentCount] = {};
    // Only difference frames can set these two.
    bool dc_wrapped = false;    // A DC difference past 2047 either way was coded modulo 4096.
    bool dc_uncodable = false;  // One was 2048 either way, which has no code, so the slice cannot be read.
};

struct KvxBlockCoder {
    // Transforms and quantises `pairs` pairs of blocks.
    using Transform = void (*)(const KvxSampleLine* lines, int pairs, const int16_t* multipliers, KvxLevelPair* levels);
    Transform transform_truncated;
    Transform transform_rounded;

    // Writes the blocks of one macroblock: two pairs of luma, chroma up to `color_pairs`, and alpha up to `pairs`.
    void (*write)(const KvxLevelPair* levels, int color_pairs, int pairs, KvxBlockStream& stream);
};

// All levels give the same results.
const KvxBlockCoder& KvxBlockCoderFor(cpu_level level);

extern const KvxBlockCoder KvxAvx2BlockCoder;

}  // namespace Vellumcore::ZEM
