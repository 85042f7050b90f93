// Where the outputs of a resampling lie among its inputs, along one axis.
#include "convert/scale_axis.h"

#include <cmath>

namespace Vellumcore::ZEM {

// Single precision, in exactly this order: each rounding decides which samples the picture is made from.
scale_axis::scale_axis(int source_size, int target_size) {
    constexpr float one_sample = 1 << position_bits;
    const auto source = static_cast<float>(source_size);
    const auto target = static_cast<float>(target_size);
    const float inverse = 1.0F / target;
    const float ratio = source * inverse;
    const float offset = static_cast<float>(source_size - target_size) * 0.5F * inverse;

    accurate_ = std::fabs(target * ratio - source) < 0.1F;
    unchanged_ = accurate_ && source_size == target_size;
    if (unchanged_) return;
    start_ = static_cast<int64_t>(offset * one_sample);
    step_ = static_cast<int64_t>(ratio * one_sample);
}

}  // namespace Vellumcore::ZEM
