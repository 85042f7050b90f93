// The scaler's choice of path, and the walk over the rows of its general path.
#include "convert/frame_scaler.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "convert/blend_rows.h"
#include "convert/fixed_ratio.h"
#include "convert/pixels.h"
#include "convert/scale_axis.h"

namespace Vellumcore::ZEM {
namespace {

// The rows of the source at the width of the destination. Neighbouring rows are kept in different buffers, so each is
// filtered once however many destination rows blend it.
class filtered_rows {
public:
    // `program` is null when the width does not change. `buffers` has room for two rows.
    filtered_rows(const source_plane& source, const filter_program* program, uint8_t* buffers, int64_t row_bytes)
        : source_(source), program_(program), buffers_(buffers), row_bytes_(row_bytes) {}

    // The parity of the index picks the buffer, so the two rows of a blend, 4 and 5 say, are both
    // at hand. When the next blend asks for 5 and 6, row 5 is still held and only 6 is filtered,
    // over row 4. A filtered row stays valid until another row of the same parity is asked for.
    const uint8_t* row(int64_t index) {
        if (program_ == nullptr) return source_.row(index);
        const int64_t slot = index & 1;
        uint8_t* buffer = buffers_ + slot * row_bytes_;
        if (held_[slot] != index) program_->filter_row(source_.row(index), buffer);
        held_[slot] = index;
        return buffer;
    }

    // A row that is not yet held is filtered straight into the target, which saves a copy and
    // leaves both buffers as they were. A held row, or one of a source that needs no filter, is
    // copied.
    void copy_row(int64_t index, uint8_t* target) {
        if (program_ != nullptr && held_[index & 1] != index) {
            program_->filter_row(source_.row(index), target);
        } else {
            std::memcpy(target, row(index), row_bytes_);
        }
    }

private:
    source_plane source_;
    const filter_program* program_;
    uint8_t* buffers_;
    int64_t row_bytes_;
    // -1 marks an empty buffer. It matches no request, as resample() asks only for rows from 0 up.
    std::array<int64_t, 2> held_{-1, -1};
};

// Black, or transparent in an alpha plane.
void fill_blank(plane_format format, uint8_t* row, int64_t row_bytes) {
    constexpr std::array<uint8_t, 2> uyvy_black{0x80, 0x10};
    for (int64_t i = 0; i < row_bytes; ++i) row[i] = format == plane_format::uyvy ? uyvy_black[i & 1] : 0;
}

}  // namespace

scale_path choose_scale_path(plane_format format, int src_width, int src_height, int dst_width, int dst_height) {
    const scale_axis across(src_width, dst_width);
    const scale_axis down(src_height, dst_height);
    const bool uyvy = format == plane_format::uyvy;
    const auto is_reduced_to = [&](int width, int height) {
        return dst_width == width && dst_height == height && across.is_accurate() && down.is_accurate();
    };

    // The expected sizes are rounded down: a UYVY width of 1366 halves to 683, then to the even
    // 682. Both directions must fit, so 1920x1080 to 960x1080 is no halving. Where both ratios
    // give the same size, as from 2 to 1, halving wins by coming first.
    if (is_reduced_to(uyvy ? scale_2to1_width_uyvy(src_width) : scale_2to1_size(src_width),
                      scale_2to1_size(src_height))) {
        return scale_path::halving;
    }
    if (is_reduced_to(uyvy ? scale_3to2_width_uyvy(src_width) : scale_3to2_size(src_width),
                      scale_3to2_size(src_height))) {
        return scale_path::two_thirds;
    }
    return across.is_unchanged() && down.is_unchanged() ? scale_path::copy : scale_path::general;
}

void frame_scaler::scale_uyvy(const uint8_t* src, int src_stride, int src_width, int src_height, uint8_t* dst,
                              int dst_stride, int dst_width, int dst_height) {
    scale(plane_format::uyvy, {src, src_stride, src_width, src_height}, {dst, dst_stride, dst_width & ~1, dst_height});
}

void frame_scaler::scale_plane8(const uint8_t* src, int src_stride, int src_width, int src_height, uint8_t* dst,
                                int dst_stride, int dst_width, int dst_height) {
    scale(plane_format::plane8, {src, src_stride, src_width, src_height}, {dst, dst_stride, dst_width, dst_height});
}

void frame_scaler::scale(plane_format format, const source_plane& src, const target_plane& dst) {
    // The fast paths take what they need of the last pixel of an odd UYVY width; the general path filters whole pairs.
    const source_plane whole_pairs{src.data, src.stride, format == plane_format::uyvy ? src.width & ~1 : src.width,
                                   src.height};
    // This comes before the choice of path, which needs positive sizes. Counted in whole pairs, a
    // UYVY source one pixel wide has width 0, so nothing is written for it.
    if (std::min({whole_pairs.width, src.height, dst.width, dst.height}) <= 0) return;

    // The choice goes by the source width as given: two thirds of a UYVY width of 9 are 6, while
    // the 8 of its whole pairs would give 4 and miss the fast path.
    switch (choose_scale_path(format, src.width, src.height, dst.width, dst.height)) {
        case scale_path::halving: scale_2to1(format, src, dst); break;
        case scale_path::two_thirds: scale_3to2(format, src, dst); break;
        case scale_path::copy:
            copy_plane(src.data, src.stride, dst.data, dst.stride, row_bytes_of(format, dst.width), dst.height);
            break;
        case scale_path::general: resample(format, whole_pairs, dst); break;
    }
}

void frame_scaler::resample(plane_format format, const source_plane& src, const target_plane& dst) {
    const int64_t row_bytes = row_bytes_of(format, dst.width);
    filter_program* program = nullptr;
    if (!scale_axis(src.width, dst.width).is_unchanged()) {
        program = format == plane_format::uyvy ? &uyvy_program_ : &plane8_program_;
        program->build(format, src.width, dst.width);
        // The buffer only grows, and both formats can share it because no filtered row is reused
        // after the call. Growing may move it, so this has to come before data() is taken below.
        if (std::ssize(row_buffers_) < 2 * row_bytes) row_buffers_.resize(2 * row_bytes);
    }

    filtered_rows rows(src, program, row_buffers_.data(), row_bytes);
    const scale_axis down(src.height, dst.height);
    for (int y = 0; y < dst.height; ++y) {
        const int64_t position = down.position(y);
        const int64_t upper = position >> position_bits;
        const int phase = phase_of(position);
        if (upper < 0 || upper >= src.height) {
            fill_blank(format, dst.row(y), row_bytes);
        } else if (phase == 0 || upper == src.height - 1) {
            // The last row has none below it to blend with, so it is used alone whatever the
            // phase. Asking for upper + 1 there would read past the source.
            rows.copy_row(upper, dst.row(y));
        } else {
            blend_rows(dst.row(y), rows.row(upper), rows.row(upper + 1), phase, row_bytes);
        }
    }
}

}  // namespace Vellumcore::ZEM
