// Gives decoded pictures their memory and turns them into the frames that the application asked for: fields woven,
// blended if wanted, and in its colour format.
#pragma once

#include <optional>

#include "recv/frame_memory.h"
#include "zem/plugin.h"

namespace Vellumcore::ZEM::Receive {

// Serves one connection, one picture at a time: `allocate_picture`, the decoder writes UYVY or UYVA, `finish_picture`.
class video_delivery {
public:
    video_delivery(uint32_t colour_format, bool blend_fields);

    // Null refuses the picture.
    uint8_t* allocate_picture(const recv_video_info& info, uint32_t& fourcc, uint32_t& stride);

    // The caller takes over the frame's memory. There is no frame for a picture that failed, or that waits for its
    // second field.
    std::optional<ZEMlib_video_frame_v2> finish_picture(uint8_t* data, bool failed, const recv_video_info& info);

private:
    bool weaves(const recv_video_info& info) const;
    bool follows_first_field(const recv_video_info& info) const;
    std::optional<ZEMlib_video_frame_v2> make_frame(malloc_ptr<uint8_t> picture, const recv_video_info& info);

    const uint32_t colour_format_;
    const bool blend_fields_;
    malloc_ptr<uint8_t> join_buffer_;  // Holds a first field in every other row.
    recv_video_info first_field_;
    malloc_ptr<char> frame_metadata_text_;
};

}  // namespace Vellumcore::ZEM::Receive
