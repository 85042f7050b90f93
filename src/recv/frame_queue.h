// The newest frames of one kind that wait for the application, with their counters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "recv/frame_memory.h"

namespace Vellumcore::ZEM::Receive {

// Owns the memory of the frames in it. It has no lock of its own.
template <class Frame>
class frame_queue {
public:
    // The most frames that may be waiting when another is added.
    static constexpr size_t queue_limit = 8;

    frame_queue() = default;
    frame_queue(const frame_queue&) = delete;
    frame_queue& operator=(const frame_queue&) = delete;
    ~frame_queue() {
        while (size_ > 0) free_frame(pop());
    }

    // Returns the oldest frame when it had to give way. The caller frees it.
    [[nodiscard]] std::optional<Frame> push(const Frame& frame) {
        std::optional<Frame> oldest;
        if (size_ > queue_limit) {
            oldest = pop();
            ++dropped_;
        }
        frames_[(first_ + size_++) % frames_.size()] = frame;
        ++total_;
        return oldest;
    }

    Frame pop() {
        const Frame oldest = frames_[first_];
        first_ = (first_ + 1) % frames_.size();
        --size_;
        return oldest;
    }

    int32_t size() const { return static_cast<int32_t>(size_); }
    int64_t total() const { return total_; }
    int64_t dropped() const { return dropped_; }

private:
    std::array<Frame, queue_limit + 1> frames_{};
    size_t first_ = 0;
    size_t size_ = 0;
    int64_t total_ = 0;
    int64_t dropped_ = 0;
};

}  // namespace Vellumcore::ZEM::Receive
