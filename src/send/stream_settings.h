// What a picture's size and rate decide about its coding: the stream kind, the bit rate and the preview's size.
#pragma once

#include <cstdint>

#include "send/frame_desc.h"

namespace Vellumcore::ZEM {

struct stream_settings {
    int32_t width = 0;
    int32_t height = 0;  // Of the frame, also where it is coded as fields.
    uint32_t fourcc = 0;
    int32_t bits_per_second = 0;
    int32_t bytes_per_frame = 0;
};

// The picture has a rate, and is within the size limit.
stream_settings settings_for(const video_frame_desc& picture);

// In bits per second.
int32_t video_bitrate_target(int32_t width, int32_t height, int64_t frames_per_second, bool has_alpha);

struct picture_extent {
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const picture_extent&) const = default;
};

// At most 640 pixels a side, in the shape of the whole frame, and never larger than the picture itself.
picture_extent preview_size(const video_frame_desc& picture);

}  // namespace Vellumcore::ZEM
