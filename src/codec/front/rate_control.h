// Steers an encoder's quality by the sizes of its first fields.
#pragma once

#include <cstdint>

namespace Vellumcore::ZEM {

// Sizes are those of a first field with the frame header; for a progressive picture that is the whole frame.
class KvxRateControl {
public:
    // With a target of 0 the quality is left alone.
    void set_target(int bytes_per_field) { target_ = bytes_per_field; }

    // Takes the size of a field as it was first coded. True when it is a difference field that outgrew every reference
    // field, so that it had better be sent as a reference.
    bool update(int64_t size, int quality, bool difference);
    // Takes the size and sort of the field as it is sent.
    void difference_step(int64_t size, int quality, bool difference);

    // The quality that the next frame should have, or 0. Asking clears it.
    int take_requested_quality();
    // Whether a field that could be a difference field must be a reference instead. Asking counts the field.
    bool take_forced_reference();
    void forget_largest_size() { largest_size_ = 0; }

private:
    struct History {
        static constexpr int length = 4;
        int64_t sizes[length] = {};
        uint64_t count = 0;

        void add(int64_t size) { sizes[count++ % length] = size; }
        bool full() const { return count >= length; }
        int64_t sum() const { return sizes[0] + sizes[1] + sizes[2] + sizes[3]; }
    };

    int64_t upper_threshold(int step) const { return target_ + (2 * step - 1) * (target_ / 8); }
    int64_t lower_threshold(int step) const { return target_ - step * (target_ / 8); }
    void request_step(int64_t average, int quality, bool difference);

    int64_t target_ = 0;
    History sizes_;
    History difference_sizes_;
    int64_t largest_size_ = 0;
    int forced_references_ = 0;
    int requested_quality_ = 0;
    bool raised_ = false;  // The difference step asked for the last rise.
};

}  // namespace Vellumcore::ZEM
