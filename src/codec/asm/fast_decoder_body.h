// The macroblock decoder itself, which is compiled once for each CPU level.
#pragma once

#include <cstdint>

#include "codec/asm/fast_decoder.h"
#include "codec/core/code_reader.h"
#include "codec/core/inverse_dct.h"

namespace Vellumcore::ZEM {
namespace {

// Where a pair keeps the first block's level of each scan position. Positions past the block lead to the spare row.
struct ScanOrder {
    uint8_t places[KvxBlockCoefficients + KvxAcGroup::outside];
};

inline constexpr ScanOrder scan_order = []() consteval {
    ScanOrder order{};
    for (uint8_t& place : order.places) place = KvxCoefficientPair::spare;
    for (int i = 0; i < KvxBlockCoefficients; ++i) order.places[i] = KvxCoefficientPair::place_of(KvxZigzag[i]);
    return order;
}
();

// Reads a block's AC codes, the end of block included. The result is the scan position of the last level: 0 when there
// is none, and past 63 for a damaged block.
[[gnu::always_inline]] inline size_t read_levels(KvxBitReader& reader, int16_t* block) {
    size_t position = 0;
    do {
        const KvxAcGroup& group = KvxAcGroups[reader.peek()];
        if (group.length != 0) [[likely]] {
            reader.skip(group.length);
#pragma GCC unroll 3
            for (int i = 0; i < KvxAcGroup::max_levels; ++i) {
                block[scan_order.places[position + group.offsets[i]]] = int16_t{group.levels[i]};
            }
            position += group.advance;
        } else {
            const KvxAcCode code = KvxLongAcCode(reader.peek());
            reader.skip(code.length);
            position += code.run + 1;
            block[scan_order.places[position]] = code.level;
        }
    } while (position < KvxBlockCoefficients);
    return position ^ KvxAcGroup::end_of_block;
}

[[gnu::always_inline]] inline size_t read_block(KvxBitReader& reader, const KvxDcDecodeTable& dc_codes,
                                                int16_t& predictor, int16_t* block) {
    const KvxDcCode& code = dc_codes[reader.peek()];
    block[0] = predictor = static_cast<int16_t>(predictor - code.difference(reader.peek()));
    reader.skip(code.length);
    return read_levels(reader, block);
}

// Saves the pair, in difference mode after adding to it what was saved before.
inline void save_pair(KvxDecoderFrame& frame) {
    for (int at = 0; at < KvxCoefficientPair::spare; at += lanes::vector_words) {
        int16_t* const coded = frame.coefficients.values + at;
        int16_t* const saved = frame.saved[at / KvxBlockCoefficients].values + at % KvxBlockCoefficients;
        if (frame.rules.mode == KvxFrameMode::difference) {
            lanes::store(coded, lanes::add(lanes::load(coded), lanes::load(saved)));
        }
        lanes::store(saved, lanes::load(coded));
    }
    frame.saved += 2;
}

inline int flat_sample(int16_t dc) {
    const int sample = static_cast<int16_t>(dc + 1024) >> 3;
    return sample < 0 ? 0 : sample > UINT8_MAX ? UINT8_MAX : sample;
}

// The transform of a lone DC that is a multiple of 8 is exactly flat, so a flat block can go through it beside one that
// is not.
inline int16_t flat_dc(int16_t dc) {
    return static_cast<int16_t>(8 * flat_sample(dc) - 1024);
}

inline void fill_pair(int first_sample, int second_sample, KvxSampleLine* lines) {
    const __m128i line = _mm_unpacklo_epi64(_mm_set1_epi8(static_cast<char>(first_sample)),
                                            _mm_set1_epi8(static_cast<char>(second_sample)));
    for (int i = 0; i < KvxBlockSize; ++i) _mm_store_si128(reinterpret_cast<__m128i*>(lines + i), line);
}

// Out of line, so that the loops that read the codes keep their state in registers.
[[gnu::noinline]] inline void rebuild_pair(KvxDecoderFrame& frame, bool first_flat, bool second_flat,
                                           KvxSampleLine* lines) {
    if (frame.rules.mode != KvxFrameMode::plain) save_pair(frame);
    int16_t& first_dc = frame.coefficients.values[0];
    int16_t& second_dc = frame.coefficients.values[KvxBlockSize];
    if (frame.rules.fill_flat) {
        if (first_flat && second_flat) return fill_pair(flat_sample(first_dc), flat_sample(second_dc), lines);
        if (first_flat) first_dc = flat_dc(first_dc);
        if (second_flat) second_dc = flat_dc(second_dc);
    }
    lanes::KvxIdctPair(frame.coefficients, frame.steps, frame.rules.wrap_dc, lines);
}

// Decodes the pairs that fill `count` of the frame's sample lines from `start` on.
template <KvxComponent first, KvxComponent second>
[[gnu::always_inline]] inline bool decode_pairs(KvxDecoderFrame& frame, KvxBitReader& reader, int start, int count) {
    const KvxDcDecodeTable& dc_codes = KvxDcDecodeTableOf(first);
    int16_t* const values = frame.coefficients.values;
    for (int line = start; line < start + count; line += KvxBlockSize) {
        const size_t first_last = read_block(reader, dc_codes, frame.dc_predictors[first], values);
        const size_t second_last = read_block(reader, dc_codes, frame.dc_predictors[second], values + KvxBlockSize);
        if ((first_last | second_last) >= KvxBlockCoefficients) return false;
        rebuild_pair(frame, first_last == 0, second_last == 0, frame.samples.lines + line);
    }
    return true;
}

inline bool decode_macroblock(KvxDecoderFrame& frame) {
    using Samples = KvxMacroblockSamples;
    KvxBitReader reader = frame.reader;  // A copy can stay in registers.
    const bool sound =
        decode_pairs<KvxComponentLuma, KvxComponentLuma>(frame, reader, Samples::luma, KvxMacroblockSize) &&
        decode_pairs<KvxComponentCb, KvxComponentCr>(frame, reader, Samples::chroma, frame.chroma_lines) &&
        (!frame.dct_alpha ||
         decode_pairs<KvxComponentAlpha, KvxComponentAlpha>(frame, reader, Samples::alpha, KvxMacroblockSize));
    frame.reader = reader;
    return sound;
}

}  // namespace
}  // namespace Vellumcore::ZEM
