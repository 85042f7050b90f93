// Puts a block's levels into zig-zag order and picks out those that are not zero, all without a branch.
#pragma once

#include <cstdint>

#include "codec/core/block_pairs.h"
#include "codec/core/code_words.h"
#include "core/byte_order.h"
#include "core/lanes.h"

namespace Vellumcore::ZEM::lanes {
namespace {

// A block's levels in zig-zag order, saturated to signed bytes.
struct ScannedBlock {
    uint8_t levels[KvxBlockCoefficients];
    uint8_t zeros[KvxBlockCoefficients / 8];  // One bit for each.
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

inline void KvxZigzagReorder(const KvxLevelPair& pair, ScannedBlock* scanned) {
    static constexpr ScanShuffles shuffles = make_scan_shuffles();
    for (int block = 0; block < 2; block += count) {
        vector natural[4];
        for (int i = 0; i < 4; ++i) {
            natural[i] = pack_to_signed_bytes(load(pair.rows[2 * i][block]), load(pair.rows[2 * i + 1][block]));
        }
#pragma GCC unroll 4
        for (int to = 0; to < 4; ++to) {
            vector quarter{};
#pragma GCC unroll 4
            for (int from = 0; from < 4; ++from) {
                if (shuffles.used[to][from]) {
                    quarter |= shuffle_bytes(natural[from], load_repeated(shuffles.orders[to][from]));
                }
            }
            store_apart(scanned[block].levels + 16 * to, sizeof(ScannedBlock), quarter);
            const uint32_t zeros = zero_bytes(quarter);
            for (int lane = 0; lane < count; ++lane) {
                store_le<uint16_t>(scanned[block + lane].zeros + 2 * to, zeros >> 16 * lane);
            }
        }
    }
}

// For each byte of zero flags: the shuffle that moves the other words to the front, and how many they are.
struct Compactions {
    alignas(16) uint8_t orders[256][16];
    uint8_t counts[256];
};

consteval Compactions make_compactions() {
    Compactions compactions{};
    for (int zeros = 0; zeros < 256; ++zeros) {
        uint8_t& kept = compactions.counts[zeros];
        for (int word = 0; word < 8; ++word) {
            if (zeros >> word & 1) continue;
            compactions.orders[zeros][2 * kept] = 2 * word;
            compactions.orders[zeros][2 * kept + 1] = 2 * word + 1;
            ++kept;
        }
    }
    return compactions;
}

// Lists the DC and each AC level that is not zero, as scan position << 8 | level. Returns the end of the list, past
// which up to seven more words are overwritten.
inline uint16_t* list_levels(const ScannedBlock& scanned, uint16_t* list) {
    static constexpr Compactions compactions = make_compactions();
#pragma GCC unroll 8
    for (int at = 0; at < KvxBlockCoefficients; at += 8) {
        const uint8_t zeros = scanned.zeros[at / 8] & (at == 0 ? 0xFE : 0xFF);
        const __m128i positions = _mm_cvtsi64_si128(0x0706050403020100 + 0x0101010101010101 * at);
        const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi64_si128(load_le<int64_t>(scanned.levels + at)), positions);
        store_le(list, _mm_shuffle_epi8(words, load_le<__m128i>(compactions.orders[zeros])));
        list += compactions.counts[zeros];
    }
    return list;
}

}  // namespace
}  // namespace Vellumcore::ZEM::lanes
