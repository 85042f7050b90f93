// Lays out the sender's own pictures, and fills them by conversion or by scaling.
#include "send/derived_pictures.h"

#include "convert/pixels.h"
#include "send/stream_settings.h"

namespace Vellumcore::ZEM {
namespace {

// A picture yet to be written: UYVY rows on 16-byte boundaries, and behind them the alpha plane if there is one.
struct blank_picture : derived_picture {
    blank_picture(const video_frame_desc& like, picture_extent size, bool has_alpha, buffer_pool& pool) {
        desc = like;
        desc.width = size.width;
        desc.height = size.height;
        desc.layout = has_alpha ? pixel_layout::uyva : pixel_layout::uyvy;
        desc.stride = (2 * size.width + 15) & ~15;
        desc.alpha_stride = has_alpha ? desc.stride / 2 : 0;
        pixels = pool.take(static_cast<size_t>(desc.stride + desc.alpha_stride) * size.height);
        desc.data = data = pixels->data;
        desc.alpha = alpha = has_alpha ? data + static_cast<size_t>(desc.stride) * size.height : nullptr;
    }

    uint8_t* data;
    uint8_t* alpha;
};

}  // namespace

derived_picture convert_to_uyvy_frame(const video_frame_desc& rgb, bool keep_alpha, buffer_pool& pool) {
    const bool has_alpha = rgb.layout == pixel_layout::bgra || rgb.layout == pixel_layout::rgba;
    blank_picture out(rgb, {rgb.width, rgb.height}, has_alpha, pool);
    if (!has_alpha) {
        const auto convert = rgb.layout == pixel_layout::bgrx ? bgrx_to_uyvy_2 : rgbx_to_uyvy;
        convert(rgb.data, rgb.stride, out.data, out.desc.stride, rgb.width, rgb.height);
        return out;
    }

    bool opaque = false;
    const auto convert = rgb.layout == pixel_layout::bgra ? bgra_to_uyva : rgba_to_uyva;
    convert(rgb.data, rgb.stride, out.data, out.desc.stride, out.alpha, out.desc.alpha_stride, rgb.width, rgb.height,
            &opaque);
    if (opaque && !keep_alpha) {
        out.desc.layout = pixel_layout::uyvy;
        out.desc.alpha = nullptr;
        out.desc.alpha_stride = 0;
    }
    return out;
}

std::optional<derived_picture> preview_maker::make_preview_frame(const video_frame_desc& source, steady_time now) {
    if (source.field_mode == field_kind::second) return std::nullopt;
    if (last_preview_ && now - *last_preview_ <= preview_interval) return std::nullopt;
    last_preview_ = now;

    derived_picture preview = scale_preview_frame(source);
    if (source.field_mode == field_kind::first) preview.desc.field_mode = field_kind::progressive;
    return preview;
}

derived_picture preview_maker::scale_preview_frame(const video_frame_desc& source) {
    const picture_extent size = preview_size(source);
    if (size == picture_extent{source.width, source.height}) return {source, nullptr};

    blank_picture out(source, size, source.layout == pixel_layout::uyva, pool_);
    scaler_.scale_uyvy(source.data, source.stride, source.width, source.height, out.data, out.desc.stride, size.width,
                       size.height);
    if (out.alpha != nullptr) {
        scaler_.scale_plane8(source.alpha, source.alpha_stride, source.width, source.height, out.alpha,
                             out.desc.alpha_stride, size.width, size.height);
    }
    return out;
}

}  // namespace Vellumcore::ZEM
