// Qualities, and the quantiser rows that each one stands for.
#pragma once

#include <cstdint>

#include "codec/core/stream_kind.h"

namespace Vellumcore::ZEM {

inline constexpr int KvxDefaultQuality = 96;

// Whether a quality that a caller, the rate control or a frame asks for is taken. Any other changes nothing.
constexpr bool KvxIsUsableQuality(int quality) {
    return quality > 50 && quality < 100;
}

// The nearest quality that can be coded: 50 to 99, and odd only from 93 up.
int KvxSnapQuality(int quality);

// Both rows are in natural coefficient order.
struct KvxQuantiser {
    alignas(32) int16_t multipliers[KvxBlockCoefficients];  // The encoder's factors, in 32768ths.
    alignas(32) uint16_t steps[KvxBlockCoefficients];       // The decoder's factors, in 16ths.
};

KvxQuantiser KvxMakeQuantiser(int snapped_quality);

}  // namespace Vellumcore::ZEM
