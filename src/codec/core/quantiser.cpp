// Qualities, and the quantiser rows that each one stands for.
#include "codec/core/quantiser.h"

#include <algorithm>
#include <iterator>

namespace Vellumcore::ZEM {
namespace {

// clang-format off
constexpr uint8_t intra_matrix[KvxBlockCoefficients] = {
     8, 16, 19, 22, 26, 27, 29, 34,
    16, 16, 22, 24, 27, 29, 34, 37,
    19, 22, 26, 27, 29, 34, 34, 38,
    22, 22, 26, 27, 29, 34, 37, 40,
    22, 26, 27, 29, 32, 35, 40, 48,
    26, 27, 29, 32, 35, 40, 48, 58,
    26, 27, 29, 34, 38, 46, 56, 69,
    27, 29, 35, 38, 46, 56, 69, 83,
};
// clang-format on

// An odd quality moves up until its distance from 100 is one of these.
constexpr int non_linear_scale[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 40, 44, 48};

constexpr int unit_step = 16;

}  // namespace

int KvxSnapQuality(int quality) {
    quality = std::clamp(quality, 50, 99);
    if (quality % 2 == 0) return quality;
    return 100 - *std::prev(std::upper_bound(std::begin(non_linear_scale), std::end(non_linear_scale), 100 - quality));
}

KvxQuantiser KvxMakeQuantiser(int snapped_quality) {
    KvxQuantiser quantiser{};
    for (int k = 0; k < KvxBlockCoefficients; ++k) {
        const int step = k == 0 ? unit_step : intra_matrix[k] * (100 - snapped_quality);
        const double multiplier = (1.0 / (static_cast<double>(step) / unit_step) * 65536 + 0.5) * 0.5;
        quantiser.steps[k] = static_cast<uint16_t>(step);
        quantiser.multipliers[k] = static_cast<int16_t>(std::min(multiplier, 32767.0));
    }
    return quantiser;
}

}  // namespace Vellumcore::ZEM
