// Steers an encoder's quality by the sizes of its first fields.
#include "codec/front/rate_control.h"

#include <utility>

namespace Vellumcore::ZEM {
namespace {

constexpr int largest_step = 5;
constexpr int quality_ceiling = 98;
constexpr int references_after_growth = 6;

}  // namespace

bool KvxRateControl::update(int64_t size, int quality, bool difference) {
    sizes_.add(size);
    if (target_ != 0) request_step(sizes_.full() ? sizes_.sum() / History::length : size, quality, difference);

    if (largest_size_ == 0) largest_size_ = size;
    if (size <= largest_size_) return false;
    forced_references_ = references_after_growth;
    if (!difference) largest_size_ = size;
    return difference;
}

void KvxRateControl::request_step(int64_t average, int quality, bool difference) {
    for (int step = largest_step; step >= 1; --step) {
        if (average > upper_threshold(step)) {
            // A rise forces a reference frame, which is larger by nature, so the answer to it is softer.
            if (!raised_) {
                requested_quality_ = quality - step;
            } else if (step >= 3) {
                requested_quality_ = quality - step + 1;
            }
            return;
        }
        if (!difference && average < lower_threshold(step) && quality + step < quality_ceiling) {
            requested_quality_ = quality + step;
            return;
        }
    }
}

void KvxRateControl::difference_step(int64_t size, int quality, bool difference) {
    raised_ = false;
    if (target_ == 0) return;
    if (!difference) {
        difference_sizes_.count = 0;
        return;
    }
    difference_sizes_.add(size);
    // Four fields together are held against the threshold for one.
    if (quality < quality_ceiling && difference_sizes_.full() && difference_sizes_.sum() < lower_threshold(1)) {
        raised_ = true;
        requested_quality_ = quality + 1;
    }
}

int KvxRateControl::take_requested_quality() {
    return std::exchange(requested_quality_, 0);
}

bool KvxRateControl::take_forced_reference() {
    if (forced_references_ == 0) return false;
    --forced_references_;
    return true;
}

}  // namespace Vellumcore::ZEM
