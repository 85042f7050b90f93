// The sender's own records of a picture and of an audio buffer, and the checks that a caller's record must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Vellumcore::ZEM {

// The two codings of every picture. The value indexes arrays, and travels in video headers.
enum stream_index : uint8_t { preview_stream = 0, full_stream = 1 };
inline constexpr size_t stream_count = 2;

enum class pixel_layout { uyvy, uyva, bgra, bgrx, rgba, rgbx };

// The values are those of video headers and of plug-in frames.
enum class field_kind : int32_t { progressive = 0, first = 1, second = 2, interleaved = 3 };

struct video_frame_desc {
    int32_t width = 0;
    int32_t height = 0;  // The rows of this picture, so of one field where it is a field.
    float aspect = 0;
    int32_t rate_n = 0;
    int32_t rate_d = 0;
    int64_t timecode = 0;
    int64_t timestamp = 0;
    pixel_layout layout = pixel_layout::uyvy;
    field_kind field_mode = field_kind::progressive;
    const uint8_t* data = nullptr;
    int32_t stride = 0;
    const uint8_t* alpha = nullptr;  // For UYVA only.
    int32_t alpha_stride = 0;

    bool is_field() const { return field_mode == field_kind::first || field_mode == field_kind::second; }
    bool is_rgb() const { return layout != pixel_layout::uyvy && layout != pixel_layout::uyva; }
    bool has_rate() const { return rate_n > 0 && rate_d > 0; }

    // The height of the frame that this picture is, or is one half of.
    int64_t frame_height() const { return is_field() ? int64_t{height} * 2 : height; }

    // Whether there are pixels, within the size limit and in rows that do not overlap.
    bool is_codable() const;

    // One field of an interleaved frame, in place.
    video_frame_desc field(field_kind which) const;
};

// Planar 32-bit float audio.
struct audio_frame_desc {
    int32_t channels = 0;
    int32_t sample_rate = 0;
    int64_t timecode = 0;
    int64_t timestamp = 0;
    const float* data = nullptr;
    int32_t channel_bytes = 0;  // From one channel's first sample to the next one's.
    int32_t samples = 0;        // Per channel.

    // Bytes, since a caller's channels need not start on a float's boundary.
    const uint8_t* channel(int32_t index) const {
        return reinterpret_cast<const uint8_t*>(data) + ptrdiff_t{channel_bytes} * index;
    }
};

// Whether the rate is positive and the counts are not negative, and small enough for a receiver to take the buffer.
// Audio of no samples or no channels goes out empty.
bool is_sendable_audio(int32_t channels, int32_t samples, int32_t sample_rate);

// A caller's text. It is empty where the pointer is null or the text is longer than a peer would take.
std::string_view sendable_text(const char* text);

}  // namespace Vellumcore::ZEM
