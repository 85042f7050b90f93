// The block coder's one body, which is compiled once for each vector width.
#pragma once

#include <cstdint>

#include "codec/asm/block_coder.h"
#include "codec/asm/macroblock_writer.h"
#include "codec/core/forward_dct.h"
#include "core/lanes.h"

namespace Vellumcore::ZEM::lanes {
namespace {

template <KvxColumnPass pass>
void transform_pairs(const KvxSampleLine* lines, int pairs, const int16_t* multipliers, KvxLevelPair* levels) {
    // Only the first word is set, so subtracting this from row 0 moves the DC alone. 1024 is 8 *
    // 128, the offset that flat_sample adds back when decoding.
    static constexpr int16_t mid_grey[KvxBlockSize] = {1024};
    for (int pair = 0; pair < pairs; ++pair, lines += KvxBlockSize) {
        // A vector holds `count` blocks: with 1 the body runs twice, with 2 it runs once and each
        // store fills both blocks' rows.
        for (int block = 0; block < 2; block += count) {
            vector rows[KvxBlockSize];
            for (int y = 0; y < KvxBlockSize; ++y) rows[y] = load_widened(lines[y].samples + block * KvxBlockSize);
            KvxForwardDctBlock<pass>(rows, [&](int v, vector row) {
                if (v == 0) row = subtract(row, load_repeated(mid_grey));
                store(levels[pair].rows[v][block],
                      multiply_rounded(row, load_repeated(multipliers + v * KvxBlockSize)));
            });
        }
    }
}

inline void write_blocks(const KvxLevelPair* levels, int color_pairs, int pairs, KvxBlockStream& stream) {
    // MacroblockWriter counts blocks, not pairs, and takes those from this number on as alpha.
    MacroblockWriter(levels, pairs).write(2 * color_pairs, stream);
}

// Both transforms have the same type, so swapping them would still compile.
inline constexpr KvxBlockCoder block_coder = {transform_pairs<KvxColumnPass::truncated>,
                                              transform_pairs<KvxColumnPass::rounded>, write_blocks};

}  // namespace
}  // namespace Vellumcore::ZEM::lanes
