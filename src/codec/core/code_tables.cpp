// The encoder's look-up table, worked out by the compiler.
#include "codec/core/code_tables.h"

#include <bit>

namespace Vellumcore::ZEM {
namespace {

// The length takes the low byte, so a word and its field must fit in the 24 bits above it, which
// an escape fills exactly.
constexpr uint32_t entry_of(KvxCode word, uint32_t field = 0, int field_bits = 0) {
    return (word.bits | field << word.length) << 8 | (word.length + field_bits);
}

constexpr void fill_dc_entries(uint32_t* entries, const KvxCode (&size_words)[KvxDcSizes]) {
    for (uint32_t magnitude = 0; magnitude <= KvxMaxDcDifference; ++magnitude) {
        const auto size = static_cast<int>(std::bit_width(magnitude));
        entries[magnitude] = entry_of(size_words[size], magnitude, size);
        // Unsigned negation wraps, so -3 goes to index 4093 with the field 3 - 3 = 0 in two bits.
        // Magnitude 0 writes the same entry twice.
        entries[-magnitude % KvxDcSymbols] = entry_of(size_words[size], (1U << size) - 1 - magnitude, size);
    }
}

constexpr void fill_ac_entries(uint32_t* entries) {
    const auto entry = [&](int run, int level) -> uint32_t& { return entries[run << 8 | (level & 0xFF)]; };
    for (int run = 0; run < 1 << KvxEscapeRunBits; ++run) {
        for (int level = INT8_MIN; level <= INT8_MAX; ++level) entry(run, level) = entry_of(KvxEscapeCode(run, level));
        entry(run, 0) = entry_of(KvxEndOfBlock);
        // The marker has no code bits, and its length exceeds the 24 of the longest real code.
        entry(run, INT8_MIN) = entry(run, INT8_MAX) = KvxSaturatedLength;
    }
    // This has to follow the escapes, since it replaces those of the pairs that have a shorter
    // word.
    for (const KvxAcCodeWord& pair : KvxAcCodeWords) {
        entry(pair.run, pair.level) = entry_of(pair.word, 0, 1);
        entry(pair.run, -pair.level) = entry_of(pair.word, 1, 1);
    }
}

constexpr KvxCodeTable make_code_table() {
    // Zeroing leaves KvxNoSymbol and the DC difference 2048, which no fill reaches, with length 0.
    KvxCodeTable table{};
    fill_ac_entries(table.entries);
    fill_dc_entries(table.entries + KvxLumaDcSymbols, KvxLumaDcSizeCodeWords);
    fill_dc_entries(table.entries + KvxChromaDcSymbols, KvxChromaDcSizeCodeWords);
    return table;
}

}  // namespace

constinit const KvxCodeTable KvxCodes = make_code_table();

}  // namespace Vellumcore::ZEM
