// The limits on what may be in flight to one receiver.
#include "send/admission.h"

#include <utility>

#include "core/limits.h"
#include "core/wall_clock.h"

namespace Vellumcore::ZEM {
namespace {

constexpr int64_t media_limit = 3 * ticks_per_second / 10;
constexpr float smooth_factor = 0.1F;
constexpr float smooth_threshold = 1.25F;

// Room for a few texts of the greatest length. Each also counts for its records, or tiny ones would be nearly free.
constexpr int64_t text_limit = 3 * int64_t{limits::text_bytes};
constexpr int64_t bytes_around_a_text = 512;

}  // namespace

void in_flight_counter::add(int32_t sign, float seconds, size_t bytes) {
    messages_ += sign;
    duration_ += sign * static_cast<int64_t>(static_cast<double>(seconds) * ticks_per_second);
    bytes_ += sign * static_cast<int64_t>(bytes);
}

bool is_too_far_behind(const in_flight& media) {
    return media.duration >= media_limit;
}

bool is_text_flood(const in_flight& texts) {
    return texts.messages * bytes_around_a_text + texts.bytes > text_limit;
}

admission video_admission::admit(const in_flight& video) {
    smooth_average_ = (1 - smooth_factor) * smooth_average_ + smooth_factor * static_cast<float>(video.messages);
    if (is_too_far_behind(video)) return {admission::disconnect, std::exchange(smooth_drops_, 0)};
    if (smooth_average_ > smooth_threshold) {
        smooth_average_ = 1;
        return {admission::drop, smooth_drops_++};
    }
    return {admission::send, std::exchange(smooth_drops_, 0)};
}

}  // namespace Vellumcore::ZEM
