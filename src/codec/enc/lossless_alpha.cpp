// Writes a macroblock's alpha as a lossless plane.
#include "codec/enc/lossless_alpha.h"

#include <emmintrin.h>

#include <bit>
#include <cstdint>

#include "codec/core/code_words.h"
#include "core/byte_order.h"

namespace Vellumcore::ZEM {
namespace {

// Codes each changed sample as the run of unchanged ones before it, then its difference from the
// sample above, modulo 256. Runs cross line ends but restart with each half, while `above` carries
// over.
void encode_half(const KvxSampleLine* lines, KvxSampleLine& above, KvxBitWriter& writer) {
    constexpr int width = sizeof(KvxSampleLine);
    int run_start = 0;
    for (int y = 0; y < KvxAlphaHalfSamples / width; ++y) {
        const __m128i changes = _mm_sub_epi8(load_le<__m128i>(&above), load_le<__m128i>(&lines[y]));
        const auto differences = load_le<KvxSampleLine>(&changes);
        above = lines[y];
        uint32_t left = _mm_movemask_epi8(_mm_cmpeq_epi8(changes, _mm_setzero_si128())) ^ 0xFFFF;
        for (; left != 0; left &= left - 1) {
            const int x = std::countr_zero(left);
            writer.put(KvxAlphaRunCode(y * width + x - run_start));
            writer.put(KvxAlphaValueCode(differences.samples[x]));
            run_start = y * width + x + 1;
        }
    }
    // Unchanged samples at the end get no run code.
    writer.put(KvxAlphaEndOfHalf);
}

}  // namespace

void KvxEncodeLosslessAlpha(const KvxSampleLine* lines, KvxSampleLine& above, KvxBitWriter& writer) {
    encode_half(lines, above, writer);
    encode_half(lines + KvxBlockSize, above, writer);
}

}  // namespace Vellumcore::ZEM
