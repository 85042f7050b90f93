// Steers an encoder's quality by the sizes of its first fields.
#pragma once

#include <cstdint>

namespace Vellumcore::ZEM {

// Sizes are those of a first field with the frame header; for a progressive picture that is the whole frame.
struct KvxRateControl {
    struct History {
        static constexpr int length = 4;
        int64_t sizes[length] = {};
        uint64_t count = 0;

        void add(int64_t size) { sizes[count++ % length] = size; }
        bool full() const { return count >= length; }
        int64_t sum() const { return sizes[0] + sizes[1] + sizes[2] + sizes[3]; }
    };

    int64_t target = 0;  // With 0 the quality is left alone.
    History sizes;
    History difference_sizes;
    int64_t largest_size = 0;  // Of the reference fields at this quality; 0 before the first.
    int forced_references = 0;
    int requested_quality = 0;
    bool raised = false;  // The difference step asked for the last rise.

    // The quality that the next frame should have, or 0. Asking clears it.
    int take_requested_quality();
    // Whether a field that could be a difference field must be a reference instead. Asking counts the field.
    bool take_forced_reference();
};

void KvxSetRateTargets(KvxRateControl& rate, int bytes_per_frame, bool progressive);

// Takes the size of a field as it was first coded. True when it is a difference field that outgrew every reference
// field, so that it had better be sent as a reference.
bool KvxRateUpdate(KvxRateControl& rate, int64_t size, int quality, bool difference);

// Takes the size and sort of the field as it is sent.
void KvxRateDifferenceStep(KvxRateControl& rate, int64_t size, int quality, bool difference);

}  // namespace Vellumcore::ZEM
