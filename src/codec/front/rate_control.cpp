// Steers an encoder's quality by the sizes of its first fields.
#include "codec/front/rate_control.h"

#include <utility>

namespace Vellumcore::ZEM {
namespace {

// Compares coded sizes with a byte target and leaves two kinds of request for the caller to
// collect: a new quality and a number of forced reference fields. KvxRateUpdate judges each field
// as first coded; KvxRateDifferenceStep then sees it as sent and can ask for one step more. The
// `raised` flag carries that rise over to the next update, which answers an overshoot more mildly.
constexpr int largest_step = 5;
constexpr int quality_ceiling = 98;
constexpr int references_after_growth = 6;

// With a target of 80000, steps 1 to 5 begin above 90000, 110000, 130000, 150000 and 170000. The
// lower thresholds lie closer together, at 70000 down to 30000.
int64_t upper_threshold(int64_t target, int step) {
    return target + (2 * step - 1) * (target / 8);
}

int64_t lower_threshold(int64_t target, int step) {
    return target - step * (target / 8);
}

void request_step(KvxRateControl& rate, int64_t average, int quality, bool difference) {
    // Going from the largest step down makes the first match the strongest one that applies.
    for (int step = largest_step; step >= 1; --step) {
        if (average > upper_threshold(rate.target, step)) {
            // A rise forces a reference frame, which is larger by nature, so the answer to it is softer.
            if (!rate.raised) {
                rate.requested_quality = quality - step;
            } else if (step >= 3) {
                rate.requested_quality = quality - step + 1;
            }
            return;
        }
        // A rise that would reach the ceiling falls through to a smaller step: at quality 95,
        // steps 5 to 3 fail and step 2 gives 97.
        if (!difference && average < lower_threshold(rate.target, step) && quality + step < quality_ceiling) {
            rate.requested_quality = quality + step;
            return;
        }
    }
}

}  // namespace

int KvxRateControl::take_requested_quality() {
    return std::exchange(requested_quality, 0);
}

bool KvxRateControl::take_forced_reference() {
    if (forced_references == 0) return false;
    --forced_references;
    return true;
}

void KvxSetRateTargets(KvxRateControl& rate, int bytes_per_frame, bool progressive) {
    rate.target = progressive ? bytes_per_frame : bytes_per_frame / 2;
}

bool KvxRateUpdate(KvxRateControl& rate, int64_t size, int quality, bool difference) {
    rate.sizes.add(size);
    // Until four sizes are in, the slots still hold zeros, so the newest size stands alone.
    const int64_t average = rate.sizes.full() ? rate.sizes.sum() / KvxRateControl::History::length : size;
    if (rate.target != 0) request_step(rate, average, quality, difference);

    if (rate.largest_size == 0) rate.largest_size = size;
    if (size <= rate.largest_size) return false;
    rate.forced_references = references_after_growth;
    if (!difference) rate.largest_size = size;
    return difference;
}

void KvxRateDifferenceStep(KvxRateControl& rate, int64_t size, int quality, bool difference) {
    rate.raised = false;
    if (rate.target == 0) return;
    KvxRateControl::History& history = rate.difference_sizes;
    if (!difference) {
        // Resetting the count is enough, because four new sizes overwrite every slot before full()
        // holds again.
        history.count = 0;
        return;
    }
    history.add(size);
    // Four fields together are held against the threshold for one.
    if (quality < quality_ceiling && history.full() && history.sum() < lower_threshold(rate.target, 1)) {
        rate.raised = true;
        rate.requested_quality = quality + 1;
    }
}

}  // namespace Vellumcore::ZEM
