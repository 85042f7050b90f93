// Weaving, blending and colour conversion of received pictures.
#include "recv/video_delivery.h"

#include <algorithm>

#include "convert/pixels.h"
#include "core/limits.h"
#include "recv/field_blend.h"
#include "recv/field_mode.h"

namespace Vellumcore::ZEM::Receive {
namespace {

constexpr size_t macroblock_side = 16;

// A UYVY picture without gaps, and right behind it its alpha plane if it has one.
struct picture_layout {
    picture_layout(const recv_video_info& info, int64_t rows)
        : width(info.width), height(rows), has_alpha(info.has_alpha) {}

    size_t row_bytes() const { return 2 * width; }
    size_t alpha_offset() const { return row_bytes() * height; }
    // At 1920 x 1080 the alpha plane starts at 3840 * 1080 = 4147200 and adds 2073600 bytes,
    // 6220800 in all.
    size_t bytes() const { return alpha_offset() + (has_alpha ? width * height : 0); }

    size_t width;
    size_t height;
    bool has_alpha;
};

// Makes a row black and transparent from an even pixel on.
void clear_row(uint8_t* picture, const picture_layout& layout, size_t y, size_t from) {
    uint8_t* row = picture + y * layout.row_bytes();
    // Each pixel has a chroma byte and then a luma byte; 128 is neutral chroma and 16 is black. U
    // and V alternate from pixel to pixel, so an odd start would split a pair.
    for (size_t x = from; x < layout.width; ++x) {
        row[2 * x] = 128;
        row[2 * x + 1] = 16;
    }
    if (layout.has_alpha)
        std::fill_n(picture + layout.alpha_offset() + y * layout.width + from, layout.width - from, 0);
}

// Even a sound frame may leave out the columns after the last whole macroblock, and an odd last row. They are cleared,
// so that the application never sees what the memory held before.
malloc_ptr<uint8_t> new_picture(const picture_layout& layout) {
    auto picture = allocate<uint8_t>(layout.bytes());
    if (!picture) return nullptr;
    // At width 1000 the rest is 8, and columns 992 to 999 are cleared in each row. The start is a
    // multiple of 16, which gives `clear_row` the even pixel it needs.
    if (const size_t rest = layout.width % macroblock_side; rest > 0) {
        for (size_t y = 0; y < layout.height; ++y) clear_row(picture.get(), layout, y, layout.width - rest);
    }
    if (layout.height % 2 == 1) clear_row(picture.get(), layout, layout.height - 1, 0);
    return picture;
}

// Works in place, and treats the alpha plane as a picture of its own with rows half as long.
void blend(uint8_t* picture, const picture_layout& layout) {
    field_blend_filter(picture, layout.row_bytes(), layout.row_bytes(), layout.height);
    if (layout.has_alpha)
        field_blend_filter(picture + layout.alpha_offset(), layout.width, layout.width, layout.height);
}

uint32_t delivered_fourcc(uint32_t colour_format, bool has_alpha) {
    switch (colour_format) {
        case ZEMlib_colour_format_BGRX_BGRA: return has_alpha ? ZEMlib_fourcc_BGRA : ZEMlib_fourcc_BGRX;
        case ZEMlib_colour_format_UYVY_BGRA: return has_alpha ? ZEMlib_fourcc_BGRA : ZEMlib_fourcc_UYVY;
        case ZEMlib_colour_format_RGBX_RGBA: return has_alpha ? ZEMlib_fourcc_RGBA : ZEMlib_fourcc_RGBX;
        case ZEMlib_colour_format_UYVY_RGBA: return has_alpha ? ZEMlib_fourcc_RGBA : ZEMlib_fourcc_UYVY;
        case ZEMlib_colour_format_UYVY_UYVA: return has_alpha ? ZEMlib_fourcc_UYVA : ZEMlib_fourcc_UYVY;
        // Any other colour format gets UYVY, even for a picture with alpha.
        default: return ZEMlib_fourcc_UYVY;
    }
}

malloc_ptr<uint8_t> convert_to_rgb(const uint8_t* picture, const picture_layout& layout, uint32_t fourcc) {
    auto rgb = allocate<uint8_t>(4 * layout.width * layout.height);
    if (!rgb) return nullptr;
    const int width = static_cast<int>(layout.width);
    const int height = static_cast<int>(layout.height);
    // `delivered_fourcc` pairs alpha with BGRA or RGBA and its absence with BGRX or RGBX, so one
    // comparison in each branch is enough to pick the converter.
    if (layout.has_alpha) {
        const auto convert = fourcc == ZEMlib_fourcc_BGRA ? uyva_to_bgra : uyva_to_rgba;
        convert(picture, 2 * width, picture + layout.alpha_offset(), width, rgb.get(), 4 * width, width, height);
    } else {
        const auto convert = fourcc == ZEMlib_fourcc_BGRX ? uyvy_to_bgrx : uyvy_to_rgbx;
        convert(picture, 2 * width, rgb.get(), 4 * width, width, height);
    }
    return rgb;
}

int32_t application_frame_format(int32_t mode) {
    switch (mode) {
        case first_field: return ZEMlib_frame_format_field_0;
        case second_field: return ZEMlib_frame_format_field_1;
        case interleaved: return ZEMlib_frame_format_interleaved;
        default: return ZEMlib_frame_format_progressive;
    }
}

}  // namespace

video_delivery::video_delivery(uint32_t colour_format, bool blend_fields)
    : colour_format_(colour_format), blend_fields_(blend_fields && colour_format != ZEMlib_colour_format_UYVY_UYVA) {}

bool video_delivery::weaves(const recv_video_info& info) const {
    // In the UYVY_UYVA format, lone fields are delivered one by one as they come.
    return colour_format_ != ZEMlib_colour_format_UYVY_UYVA && is_lone_field(info.frame_format);
}

bool video_delivery::follows_first_field(const recv_video_info& info) const {
    // Size and alpha must agree because the second field is written into memory laid out for the
    // first. An empty `join_buffer_` means that no first field is waiting.
    return join_buffer_ && info.width == first_field_.width && info.height == first_field_.height &&
           info.has_alpha == first_field_.has_alpha;
}

uint8_t* video_delivery::allocate_picture(const recv_video_info& info, uint32_t& fourcc, uint32_t& stride) {
    if (!limits::picture_fits(info.width, frame_height(info))) return nullptr;
    // A woven field gets memory for the whole frame and a doubled stride. A field of 1920 x 540 in
    // a frame of 1080 rows has a stride of 7680, so that its rows land on every other row.
    const picture_layout layout(info, weaves(info) ? frame_height(info) : info.height);
    fourcc = info.has_alpha ? ZEMlib_fourcc_UYVA : ZEMlib_fourcc_UYVY;
    stride = static_cast<uint32_t>(layout.row_bytes() * (weaves(info) ? 2 : 1));

    if (weaves(info) && info.frame_format == second_field) {
        // The second field fills the odd rows, starting one row down. Without a matching first
        // field it is refused.
        return follows_first_field(info) ? join_buffer_.get() + layout.row_bytes() : nullptr;
    }
    // A second field has already returned above, so a woven frame carries the metadata of its
    // first field.
    if (colour_format_ != ZEMlib_colour_format_UYVY_UYVA) frame_metadata_text_ = copy_text(info.metadata);
    // A first field that is still waiting for its partner is given up when a new picture begins.
    join_buffer_.reset();
    // The memory now belongs to the caller, and `finish_picture` must get the pointer back, or it
    // leaks.
    if (!weaves(info)) return new_picture(layout).release();
    join_buffer_ = new_picture(layout);
    first_field_ = info;
    return join_buffer_.get();
}

std::optional<ZEMlib_video_frame_v2> video_delivery::finish_picture(uint8_t* data, bool failed,
                                                                    const recv_video_info& info) {
    if (!weaves(info)) {
        // Takes back what `allocate_picture` released, so a failed picture is freed on return.
        malloc_ptr<uint8_t> picture(data);
        return failed ? std::nullopt : make_frame(std::move(picture), info);
    }
    // A failure in either field discards both, since they share this buffer.
    if (failed) join_buffer_.reset();
    // A good first field stays in `join_buffer_` until the second one arrives.
    if (!join_buffer_ || info.frame_format == first_field) return std::nullopt;

    // The frame takes its remaining details, such as rate and timestamp, from the second field,
    // but its timecode from the first.
    recv_video_info woven = info;
    woven.height = 2 * info.height;
    woven.frame_format = interleaved;
    woven.timecode = first_field_.timecode;
    // The move empties `join_buffer_`, so another second field cannot join a frame that has
    // already been delivered.
    return make_frame(std::move(join_buffer_), woven);
}

std::optional<ZEMlib_video_frame_v2> video_delivery::make_frame(malloc_ptr<uint8_t> picture,
                                                                const recv_video_info& info) {
    const picture_layout layout(info, info.height);
    // Blending comes before the conversion because the filter is given the UYVY rows and the
    // separate alpha plane.
    if (blend_fields_ && info.frame_format == interleaved) blend(picture.get(), layout);

    const uint32_t fourcc = delivered_fourcc(colour_format_, info.has_alpha);
    const bool is_rgb = fourcc != ZEMlib_fourcc_UYVY && fourcc != ZEMlib_fourcc_UYVA;
    // The assignment frees the UYVY picture once the converted one exists. If the allocation
    // failed, `picture` becomes null and the next line gives up the frame.
    if (is_rgb) picture = convert_to_rgb(picture.get(), layout, fourcc);
    if (!picture) return std::nullopt;

    // Both `release` calls hand the memory to the caller, and leave no metadata behind for a later
    // frame.
    return ZEMlib_video_frame_v2{.width = info.width,
                                 .height = info.height,
                                 .fourcc = fourcc,
                                 .frame_rate_num = info.rate_n,
                                 .frame_rate_den = info.rate_d,
                                 .aspect_ratio = info.aspect,
                                 .frame_format = application_frame_format(info.frame_format),
                                 .timecode = info.timecode,
                                 .data = picture.release(),
                                 .row_bytes = info.width * (is_rgb ? 4 : 2),
                                 .metadata = frame_metadata_text_.release(),
                                 .timestamp = info.timestamp};
}

}  // namespace Vellumcore::ZEM::Receive
