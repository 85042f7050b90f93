// Decodes the lossless alpha plane that follows a macroblock's colour blocks.
#include "codec/dec/lossless_alpha.h"

#include <emmintrin.h>

#include "codec/core/code_reader.h"

namespace Vellumcore::ZEM {
namespace {

// Rebuilds the alpha plane half by half: read_differences spreads run and value codes over a
// zeroed array, then every line is made from the one above it.
constexpr size_t half_lines = KvxAlphaHalfSamples / KvxMacroblockSize;

bool read_differences(KvxBitReader& reader, uint8_t (&differences)[KvxAlphaHalfSamples]) {
    for (int position = 0;; ++position) {
        const KvxAlphaCode run = KvxAlphaRunDecodeTable[reader.peek()];
        if (run.value == KvxAlphaCode::end_of_half) {
            reader.skip(run.length);
            return true;
        }
        // The reader has not moved yet, so the run's bits are shifted out by hand.
        const KvxAlphaCode difference = KvxAlphaValueDecodeTable[reader.peek() >> run.length];
        reader.skip(run.length + difference.length);
        position += run.value;
        // Tested before the write, so a bad run cannot leave the array. Even a full half needs its
        // end code.
        if (position >= KvxAlphaHalfSamples) return false;
        differences[position] = difference.value;
    }
}

}  // namespace

bool KvxDecodeLosslessAlpha(KvxBitReader& reader, KvxMacroblockSamples& samples) {
    auto* const plane = reinterpret_cast<__m128i*>(samples.lines + KvxMacroblockSamples::alpha);
    // Taken before the loop overwrites it.
    __m128i line = plane[KvxMacroblockSize - 1];
    for (__m128i* half = plane; half != plane + KvxMacroblockSize; half += half_lines) {
        alignas(16) uint8_t differences[KvxAlphaHalfSamples] = {};
        if (!read_differences(reader, differences)) return false;
        for (size_t i = 0; i < half_lines; ++i) {
            // Bytes wrap: 10 less a difference of 246 gives 20.
            half[i] = line = _mm_sub_epi8(line, reinterpret_cast<const __m128i*>(differences)[i]);
        }
    }
    return true;
}

}  // namespace Vellumcore::ZEM
