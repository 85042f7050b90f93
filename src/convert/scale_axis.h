// Where the outputs of a resampling lie among its inputs, along one axis.
#pragma once

#include <cstdint>

namespace Vellumcore::ZEM {

// Positions are 16.16 fixed point. Two neighbouring samples are mixed with weights that are counted in 64ths.
constexpr int position_bits = 16;
constexpr int weight_bits = 6;
constexpr int full_weight = 1 << weight_bits;

// The weight of the second of the two samples around a position.
constexpr int phase_of(int64_t position) {
    return static_cast<int>(position >> (position_bits - weight_bits)) & (full_weight - 1);
}

class scale_axis {
public:
    // Both sizes must be positive.
    scale_axis(int source_size, int target_size);

    // Negative for the first outputs of an enlargement.
    int64_t position(int64_t output) const { return start_ + output * step_; }

    // False only for sizes so large that single precision loses their ratio.
    bool is_accurate() const { return accurate_; }

    bool is_unchanged() const { return unchanged_; }

private:
    int64_t start_ = 0;
    int64_t step_ = int64_t{1} << position_bits;
    bool accurate_;
    bool unchanged_;
};

}  // namespace Vellumcore::ZEM
