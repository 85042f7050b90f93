// The decoding tables, derived from the code words while compiling.
#include "codec/core/code_reader.h"

#include <initializer_list>

namespace Vellumcore::ZEM {
namespace {

// Sets every entry whose index starts with `code`.
template <class Entry, int index_bits>
constexpr void fill(KvxLookAhead<Entry, index_bits>& table, KvxCode code, Entry entry) {
    // The first bit read is bit 0, so a code sits in the low bits and the step runs through
    // whatever may follow. A 3-bit code of value 5 takes entries 5, 13, 21 and so on.
    for (uint32_t index = code.bits; index < table.size; index += 1U << code.length) table.entries[index] = entry;
}

constexpr KvxDcDecodeTable make_dc_table(const KvxCode (&words)[KvxDcSizes]) {
    KvxDcDecodeTable table{};
    for (int size = 0; size < KvxDcSizes; ++size) {
        const KvxCode word = words[size];
        // The second length includes the difference's own bits, and the last field masks them: a
        // 3-bit word for size 4 gives 3, 7 and 15.
        fill(table, word,
             {static_cast<uint8_t>(word.length), static_cast<uint8_t>(word.length + size),
              static_cast<uint16_t>((1 << size) - 1)});
    }
    return table;
}

// The signed words that start with `zeros` zeros and end within `index_bits` bits after them. The other entries are
// `gap`.
template <int index_bits>
constexpr KvxLookAhead<KvxAcCode, index_bits> make_ac_table(int zeros, KvxAcCode gap) {
    KvxLookAhead<KvxAcCode, index_bits> table{};
    fill(table, ""_code, gap);
    for (const auto& [run, level, word] : KvxAcCodeWords) {
        const int length = word.length + 1;
        if (word.bits % (1U << zeros) != 0 || length > zeros + index_bits) continue;
        for (const uint32_t sign : {0, 1}) {
            // The sign follows the word. The leading zeros are shifted out of the index, but the
            // stored length still counts them, because read_levels skips the whole code at once.
            fill(table, {(word.bits | sign << word.length) >> zeros, length - zeros},
                 {static_cast<uint8_t>(length), run, static_cast<int16_t>(sign ? -level : level)});
        }
    }
    return table;
}

template <int index_bits>
constexpr KvxAcGroup make_ac_group(const KvxLookAhead<KvxAcCode, index_bits>& codes, uint32_t index) {
    // read_levels stores every slot each time, so an unused one needs an offset that leads to the
    // spare row.
    KvxAcGroup group{0, 0, {KvxAcGroup::outside, KvxAcGroup::outside, KvxAcGroup::outside}, {}};
    for (int i = 0; i < KvxAcGroup::max_levels; ++i) {
        const KvxAcCode code = codes[index >> group.length];
        // The shift brings in zeros at the top, which could complete a code that is not all there.
        // With 7 of 11 bits used, a 5-bit code is refused.
        if (code.length == 0 || group.length + code.length > index_bits) break;
        group.length += code.length;
        group.advance += code.run + 1;
        group.offsets[i] = group.advance;
        group.levels[i] = static_cast<int8_t>(code.level);
    }
    if (group.length + KvxEndOfBlock.length <= index_bits &&
        (index >> group.length) % (1U << KvxEndOfBlock.length) == KvxEndOfBlock.bits) {
        // Adding end_of_block ends the loop in read_levels, whose xor then removes it: with the
        // last level at position 5 the result is 5.
        group.length += KvxEndOfBlock.length;
        group.advance += KvxAcGroup::end_of_block;
    }
    return group;
}

template <int index_bits>
constexpr KvxLookAhead<KvxAcGroup, index_bits> make_ac_groups() {
    const auto codes = make_ac_table<index_bits>(0, {});
    KvxLookAhead<KvxAcGroup, index_bits> groups{};
    for (uint32_t index = 0; index < groups.size; ++index) groups.entries[index] = make_ac_group(codes, index);
    return groups;
}

// `code_of` gives the shortest code of each value below `count`. A decoder also takes the long form, `long_prefix` and
// the value, for the values that have a shorter one.
template <class CodeOf>
constexpr KvxLookAhead<KvxAlphaCode, 10> make_alpha_table(uint32_t count, KvxCode long_prefix, CodeOf code_of) {
    constexpr int long_length = 10;
    KvxLookAhead<KvxAlphaCode, long_length> table{};
    for (uint32_t i = 0; i < count; ++i) {
        const auto value = static_cast<uint8_t>(i);
        // Prefix and value share ten bits, so 111 leaves seven for the value and allows a `count`
        // of at most 128, while 00 allows 256.
        for (const KvxCode code : {code_of(value), KvxCode{long_prefix.bits | i << long_prefix.length, long_length}}) {
            fill(table, code, {static_cast<uint8_t>(code.length), value});
        }
    }
    return table;
}

constexpr KvxLookAhead<KvxAlphaCode, 10> make_alpha_run_table() {
    auto table = make_alpha_table(KvxAlphaHalfSamples, "111"_code, KvxAlphaRunCode);
    fill(table, KvxAlphaEndOfHalf, {KvxAlphaEndOfHalf.length, KvxAlphaCode::end_of_half});
    return table;
}

// In read_levels this stores a level of 0 and moves on one position, so endless zeros, such as the
// reader gives past the slice, stop within 64 steps.
constexpr KvxAcCode twelve_zeros = {17, 0, 0};

}  // namespace

constexpr KvxDcDecodeTable KvxDcDecodeTables[2] = {make_dc_table(KvxLumaDcSizeCodeWords),
                                                   make_dc_table(KvxChromaDcSizeCodeWords)};
alignas(64) constexpr KvxLookAhead<KvxAcGroup, 11> KvxAcGroups = make_ac_groups<11>();
// A signed word of more than 11 bits has no entry in KvxAcGroups, so it must start with
// KvxLongAcZeros zeros to be found here.
constexpr KvxLookAhead<KvxAcCode, 10> KvxLongAcCodes = make_ac_table<10>(KvxLongAcZeros, twelve_zeros);
constexpr KvxLookAhead<KvxAlphaCode, 10> KvxAlphaRunDecodeTable = make_alpha_run_table();
constexpr KvxLookAhead<KvxAlphaCode, 10> KvxAlphaValueDecodeTable = make_alpha_table(256, "00"_code, KvxAlphaValueCode);

}  // namespace Vellumcore::ZEM
