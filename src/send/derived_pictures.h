// The pictures that a sender makes from the application's: the UYVY form of an RGB picture, and the preview.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "convert/frame_scaler.h"
#include "core/buffer.h"
#include "send/buffer_pool.h"
#include "send/frame_desc.h"
#include "send/send_clock.h"

namespace Vellumcore::ZEM {

struct derived_picture {
    video_frame_desc desc;
    std::shared_ptr<buffer> pixels;  // Null where the description points into the source picture.
};

// The result is UYVA where the picture has alpha that is not 255 throughout, or where `keep_alpha` asks for it anyway.
derived_picture convert_to_uyvy_frame(const video_frame_desc& rgb, bool keep_alpha, buffer_pool& pool);

// For one thread at a time.
class preview_maker {
public:
    static constexpr std::chrono::milliseconds preview_interval{25};

    // None for a second field, or when the last preview is too recent. A first field becomes a progressive picture.
    std::optional<derived_picture> make_preview_frame(const video_frame_desc& source, steady_time now);

private:
    derived_picture scale_preview_frame(const video_frame_desc& source);

    std::optional<steady_time> last_preview_;
    frame_scaler scaler_;
    buffer_pool pool_;
};

}  // namespace Vellumcore::ZEM
