// The encoder's look-up tables, worked out by the compiler.
#include "codec/core/code_tables.h"

#include <bit>

namespace Vellumcore::ZEM {
namespace {

constexpr uint32_t entry_of(KvxCode code) {
    return code.bits << 8 | code.length;
}

constexpr uint32_t entry_of(KvxCode word, uint32_t field, int field_bits) {
    return entry_of({word.bits | field << word.length, word.length + field_bits});
}

constexpr KvxDcCodeTable make_dc_table(const KvxCode (&size_words)[KvxDcSizes]) {
    KvxDcCodeTable table{};
    for (uint32_t magnitude = 0; magnitude <= KvxMaxDcDifference; ++magnitude) {
        const int size = std::bit_width(magnitude);
        table.entries[magnitude] = entry_of(size_words[size], magnitude, size);
        table.entries[-magnitude % KvxDcCodeTable::size] =
            entry_of(size_words[size], (1U << size) - 1 - magnitude, size);
    }
    return table;
}

constexpr KvxAcCodeTable make_ac_table() {
    KvxAcCodeTable table{};
    for (int level = INT8_MIN + 1; level < INT8_MAX; ++level) {
        uint32_t run = 0;
        for (uint32_t& entry : table.entries[static_cast<uint8_t>(level)])
            entry = entry_of(KvxEscapeCode(run++, level));
    }
    for (const KvxAcCodeWord& pair : KvxAcCodeWords) {
        table.entries[pair.level][pair.run] = entry_of(pair.word, 0, 1);
        table.entries[256 - pair.level][pair.run] = entry_of(pair.word, 1, 1);
    }
    return table;
}

}  // namespace

constinit const KvxDcCodeTable KvxLumaDcCodes = make_dc_table(KvxLumaDcSizeCodeWords);
constinit const KvxDcCodeTable KvxChromaDcCodes = make_dc_table(KvxChromaDcSizeCodeWords);
alignas(64) constinit const KvxAcCodeTable KvxAcCodes = make_ac_table();

}  // namespace Vellumcore::ZEM
