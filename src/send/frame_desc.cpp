// The checks and the field arithmetic of the sender's frame records.
#include "send/frame_desc.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/c_interface.h"
#include "core/limits.h"
#include "send/send_clock.h"

namespace Vellumcore::ZEM {
namespace {

// Splitting a frame into fields doubles its strides.
constexpr int64_t max_stride = std::numeric_limits<int32_t>::max() / 2;

bool holds_row(int64_t stride, int64_t row_bytes) {
    return std::abs(stride) >= row_bytes && std::abs(stride) <= max_stride;
}

}  // namespace

bool video_frame_desc::is_codable() const {
    if (data == nullptr || width < 2 || width > limits::picture_side) return false;
    if (frame_height() < 2 || frame_height() > limits::picture_side) return false;
    if (layout == pixel_layout::uyva && (alpha == nullptr || !holds_row(alpha_stride, width))) return false;
    return holds_row(stride, int64_t{width} * (is_rgb() ? 4 : 2));
}

video_frame_desc video_frame_desc::field(field_kind which) const {
    video_frame_desc half = *this;
    half.field_mode = which;
    half.height = height / 2;
    half.stride = stride * 2;
    half.alpha_stride = alpha_stride * 2;
    if (which == field_kind::second) {
        half.timecode = advance_timecode(timecode, media_duration(rate_d, rate_n) / 2);
        half.data += stride;
        if (alpha != nullptr) half.alpha += alpha_stride;
    }
    return half;
}

bool is_sendable_audio(int32_t channels, int32_t samples, int32_t sample_rate) {
    if (channels < 0 || samples < 0 || sample_rate <= 0) return false;
    if (static_cast<uint64_t>(samples) > limits::audio_samples) return false;
    // A channel takes its peak even where it has no samples.
    return static_cast<uint64_t>(channels) * static_cast<uint64_t>(std::max(samples, 1)) <= limits::audio_samples;
}

std::string_view sendable_text(const char* text) {
    const std::string_view whole = text_or_empty(text);
    return whole.size() <= limits::text_bytes ? whole : std::string_view();
}

}  // namespace Vellumcore::ZEM
