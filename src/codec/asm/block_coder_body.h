// The block coder's one body, which is compiled once for each vector width.
#pragma once

#include <cstdint>

#include "codec/asm/block_coder.h"
#include "codec/core/code_tables.h"
#include "codec/core/forward_dct.h"
#include "codec/core/lanes.h"

namespace Vellumcore::ZEM::lanes {
namespace {

template <KvxColumnPass pass>
void transform_pairs(const KvxSampleLine* lines, int pairs, const int16_t* multipliers, KvxLevelPair* levels) {
    static constexpr int16_t mid_grey[KvxBlockSize] = {1024};
    for (int pair = 0; pair < pairs; ++pair, lines += KvxBlockSize) {
        for (int block = 0; block < 2; block += count) {
            Vector rows[KvxBlockSize];
            for (int y = 0; y < KvxBlockSize; ++y) rows[y] = load_widened(lines[y].samples + block * KvxBlockSize);
            transform_columns<pass>(rows);
            rows[0] = subtract(transform_row(rows[0], 0), load_repeated(mid_grey));
#pragma GCC unroll 8
            for (int v = 0; v < KvxBlockSize; ++v) {
                const Vector row = v == 0 ? rows[0] : transform_row(rows[v], v);
                store(levels[pair].rows[v][block],
                      multiply_rounded(row, load_repeated(multipliers + v * KvxBlockSize)));
            }
        }
    }
}

// A block's levels in zig-zag order, saturated to signed bytes.
struct ScannedBlock {
    uint8_t levels[KvxBlockCoefficients];
    uint16_t zeros[4];  // One bit for each.
};

// For each quarter of the scan, the bytes that it takes from each quarter of the block.
struct ScanShuffles {
    int8_t orders[4][4][16];
    bool used[4][4];
};

consteval ScanShuffles make_scan_shuffles() {
    ScanShuffles shuffles{};
    for (int position = 0; position < KvxBlockCoefficients; ++position) {
        const int to = position / 16, from = KvxZigzag[position] / 16;
        for (auto& order : shuffles.orders[to]) order[position % 16] = -1;
        shuffles.orders[to][from][position % 16] = static_cast<int8_t>(KvxZigzag[position] % 16);
        shuffles.used[to][from] = true;
    }
    return shuffles;
}

inline void scan_pair(const KvxLevelPair& pair, ScannedBlock* scanned) {
    static constexpr ScanShuffles shuffles = make_scan_shuffles();
    for (int block = 0; block < 2; block += count) {
        Vector natural[4];
        for (int i = 0; i < 4; ++i)
            natural[i] = pack_to_signed_bytes(load(pair.rows[2 * i][block]), load(pair.rows[2 * i + 1][block]));
#pragma GCC unroll 4
        for (int to = 0; to < 4; ++to) {
            Vector quarter{};
#pragma GCC unroll 4
            for (int from = 0; from < 4; ++from) {
                if (shuffles.used[to][from])
                    quarter |= shuffle_bytes(natural[from], load_repeated(shuffles.orders[to][from]));
            }
            store_apart(scanned[block].levels + 16 * to, sizeof(ScannedBlock), quarter);
            const uint32_t zeros = zero_bytes(quarter);
            for (int lane = 0; lane < count; ++lane) scanned[block + lane].zeros[to] = zeros >> 16 * lane;
        }
    }
}

inline KvxCode next_dc_code(KvxBlockStream& stream, KvxComponent component, int dc) {
    const int difference = stream.dc_predictors[component] - dc;
    stream.dc_predictors[component] = dc;
    const bool chroma = component == KvxComponentCb || component == KvxComponentCr;
    const uint32_t entry =
        (chroma ? KvxChromaDcCodes : KvxLumaDcCodes).entries[difference & (KvxDcCodeTable::size - 1)];
    if (difference < -KvxMaxDcDifference || difference > KvxMaxDcDifference) [[unlikely]] {
        (entry == 0 ? stream.dc_uncodable : stream.dc_wrapped) = true;
    }
    return KvxCodeOfEntry(entry);
}

// Takes a flushed writer, and leaves up to 28 bits in it that are not.
inline void write_ac_codes(KvxBitWriter& writer, const ScannedBlock& scanned, const KvxLevelPair& pair, int block) {
    uint64_t left = ~load_le<uint64_t>(scanned.zeros) >> 1;
    uint64_t next = 0;  // Like the bits of `left`, this counts from the first AC position.
    const auto add_code = [&] {
        const uint64_t at = __builtin_ctzll(left);
        const uint64_t run = at - next;
        left &= left - 1;
        next = at + 1;
        KvxCode code = KvxCodeOfEntry(KvxAcCodes.entries[scanned.levels[next]][run]);
        if (code.length == 0) [[unlikely]] {
            code = KvxEscapeCode(run, pair.rows[KvxZigzag[next] / KvxBlockSize][block][KvxZigzag[next] % KvxBlockSize]);
        }
        writer.add(code);
    };
    while (left != 0) {
        add_code();
        if (left == 0) break;
        add_code();
        writer.flush();
    }
    writer.add(KvxEndOfBlock);
}

inline void write_blocks(const KvxLevelPair* levels, int color_pairs, int pairs, KvxBlockStream& stream) {
    // Scanning them all first lets each block's branches resolve as soon as they are reached.
    ScannedBlock scanned[KvxMaxBlocks];
    for (int pair = 0; pair < pairs; ++pair) scan_pair(levels[pair], scanned + 2 * pair);

    KvxBitWriter writer = stream.writer;  // A local copy stays in registers across its own stores.
    for (int index = 0; index < 2 * pairs; ++index) {
        const KvxLevelPair& pair = levels[index / 2];
        const KvxComponent component =
            index < 2 * color_pairs ? KvxColorBlockOrder[index].component : KvxComponentAlpha;
        writer.add(next_dc_code(stream, component, pair.rows[0][index % 2][0]));
        writer.flush();
        write_ac_codes(writer, scanned[index], pair, index % 2);
    }
    writer.flush();
    stream.writer = writer;
}

inline constexpr KvxBlockCoder block_coder = {transform_pairs<KvxColumnPass::truncated>,
                                              transform_pairs<KvxColumnPass::rounded>, write_blocks};

}  // namespace
}  // namespace Vellumcore::ZEM::lanes
