// Writes the codes of one macroblock's blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/asm/block_coder.h"
#include "codec/asm/zigzag_scan.h"
#include "codec/core/code_tables.h"
#include "core/lanes.h"

namespace Vellumcore::ZEM::lanes {
namespace {

// It works in passes that have no branch on any one level, since those cannot be predicted: it lists the levels that
// are not zero, turns the list into symbols, and looks up their codes.
class MacroblockWriter {
public:
    MacroblockWriter(const KvxLevelPair* levels, int pairs) : levels_(levels), blocks_(2 * pairs) {}

    void write(int color_blocks, KvxBlockStream& stream) {
        make_list();
        make_ac_symbols();
        make_dc_symbols(color_blocks, stream);
        write_symbols(stream.writer);
    }

private:
    static constexpr int capacity = KvxMaxBlocks * (KvxBlockCoefficients + 1) + sizeof(vector);
    static constexpr uint16_t past_the_block = KvxBlockCoefficients << 8;

    int level_at(int block, int index) const {
        return levels_[block / 2].rows[index / KvxBlockSize][block % 2][index % KvxBlockSize];
    }

    void make_list() {
        ScannedBlock scanned[KvxMaxBlocks];
        for (int block = 0; block < blocks_; block += 2) KvxZigzagReorder(levels_[block / 2], scanned + block);

        uint16_t* end = list_;
        for (int block = 0; block < blocks_; ++block) {
            starts_[block] = end - list_;
            end = list_levels(scanned[block], end);
            *end++ = past_the_block;
        }
        starts_[blocks_] = end - list_;
        store(end, vector{});
    }

    // A run is the distance from the position before, less one. What this makes of a DC is replaced afterwards.
    void make_ac_symbols() {
        for (size_t i = 1; i < starts_[blocks_]; i += sizeof(vector) / sizeof(KvxSymbol)) {
            const vector after_previous = add(load(list_ + i - 1) & all(0x7F00), all(0x100));
            store(symbols_ + i, subtract(load(list_ + i), after_previous));
        }
        store(symbols_ + starts_[blocks_], all(KvxNoSymbol));
    }

    void make_dc_symbols(int color_blocks, KvxBlockStream& stream) {
        const auto make = [&](int block, KvxComponent component, KvxSymbol base) {
            const int dc = level_at(block, 0);
            const int difference = stream.dc_predictors[component] - dc;
            stream.dc_predictors[component] = dc;
            const int wrapped = difference & (KvxDcSymbols - 1);
            if (difference < -KvxMaxDcDifference || difference > KvxMaxDcDifference) [[unlikely]] {
                (wrapped == KvxMaxDcDifference + 1 ? stream.dc_uncodable : stream.dc_wrapped) = true;
            }
            symbols_[starts_[block]] = base + wrapped;
        };
        for (int block = 0; block < KvxLumaBlocks; ++block) make(block, KvxComponentLuma, KvxLumaDcSymbols);
        for (int block = KvxLumaBlocks; block < color_blocks; block += 2) {
            make(block, KvxComponentCb, KvxChromaDcSymbols);
            make(block + 1, KvxComponentCr, KvxChromaDcSymbols);
        }
        for (int block = color_blocks; block < blocks_; ++block) make(block, KvxComponentAlpha, KvxLumaDcSymbols);
    }

    // Four codes nearly always fit into one put. Their lengths, the low bytes of their entries, add up within a byte.
    void write_symbols(KvxBitWriter& destination) const {
        KvxBitWriter writer = destination;  // A local copy stays in registers across its own stores.
        const size_t size = starts_[blocks_];
        for (size_t i = 0; i < size; i += 4) {
            uint64_t bits = 0;
            uint32_t entry_sum = 0;
#pragma GCC unroll 4
            for (int k = 3; k >= 0; --k) {
                const uint32_t entry = KvxCodes.entries[symbols_[i + k]];
                bits = bits << entry % 64 | KvxCodeOfEntry(entry).bits;
                entry_sum += entry;
            }
            const uint32_t length = KvxCodeOfEntry(entry_sum).length;
            if (length <= KvxBitWriter::max_length) [[likely]] {
                writer.put(bits, length);
            } else {
                for (size_t k = i; k < i + 4; ++k) writer.put(code_at(k));
            }
        }
        destination = writer;
    }

    KvxCode code_at(size_t i) const {
        const KvxCode code = KvxCodeOfEntry(KvxCodes.entries[symbols_[i]]);
        if (code.length != KvxSaturatedLength) return code;
        int block = 0;
        while (starts_[block + 1] <= i) ++block;
        return KvxEscapeCode(symbols_[i] >> 8, level_at(block, KvxZigzag[list_[i] >> 8]));
    }

    const KvxLevelPair* levels_;
    int blocks_;
    // Scan position << 8 | level. Each block has its DC, its AC levels that are not zero, and a level of 0 to end it.
    uint16_t list_[capacity];
    KvxSymbol symbols_[capacity];
    size_t starts_[KvxMaxBlocks + 1];  // Of each block in both arrays, and their size.
};

}  // namespace
}  // namespace Vellumcore::ZEM::lanes
