// Cuts pictures into runs of pixels, and runs into the whole groups that the kernels take.
#include "convert/pixels.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "convert/pixel_kernels.h"
#include "core/cpu.h"

namespace Vellumcore::ZEM {
namespace {

// Stands in for the missing Cr of a run that is a single pixel. The conversion to UYVY adds 128 to
// chroma, so this value means no colour difference.
constexpr uint8_t neutral_chroma = 128;

// Stays null for an alpha plane that is not there.
template <class Byte>
Byte* advanced(Byte* plane, int64_t bytes) {
    // An offset added to null would no longer compare equal to null, and the kernels would then
    // read or write alpha through it.
    return plane != nullptr ? plane + bytes : nullptr;
}

template <class Byte>
struct pixel_plane {
    Byte* data;
    int stride;
    int pixel_bytes;

    // A negative stride is never packed, so pictures stored bottom up go row by row.
    bool is_packed(int64_t width) const { return stride == width * pixel_bytes; }
};

using input = pixel_plane<const uint8_t>;
using output = pixel_plane<uint8_t>;

// Calls `run` with the length of a run and its start in each plane: once for the whole picture where the rows lie back
// to back, else once a row. Rows of odd width stay apart, or pairs would straddle them.
template <class Run, class... Planes>
void for_each_run(int64_t width, int height, Run run, Planes... planes) {
    if (width <= 0 || height <= 0) return;
    // Every plane has to be packed, because one offset in pixels then serves them all. A 1920 wide
    // UYVY plane is packed at a stride of 3840, but at 4096 a joined run would take the padding
    // for pixels.
    if (width % 2 == 0 && (planes.is_packed(width) && ...)) {
        run(width * height, planes.data...);
        return;
    }
    for (int64_t y = 0; y < height; ++y) run(width, (planes.data + y * planes.stride)...);
}

// The same, with an alpha plane as the last one if there is any.
template <class Run, class Alpha>
void for_each_run_with_alpha(int width, int height, Run run, input src, output dst, Alpha alpha) {
    // A missing alpha plane must be left out, not passed as null: with its stride of 0 it would
    // never count as packed, and the picture would lose its single run. `run` gets one argument
    // fewer and falls back on its default.
    if (alpha.data != nullptr) {
        for_each_run(width, height, run, src, dst, alpha);
    } else {
        for_each_run(width, height, run, src, dst);
    }
}

// Where the two-lane kernel stops in a run, and where the one-lane kernel does.
struct run_split {
    // A run of 30 pixels splits at 16 and 24: the two-lane kernel takes 16, the one-lane kernel 8,
    // and the tail the last 6. Without AVX2 `wide` is 0 and the one-lane kernel takes all 24.
    explicit run_split(int64_t count)
        : wide(cpu_has_avx2() ? count - count % (2 * group_pixels) : 0), whole(count - count % group_pixels) {}

    int64_t wide;
    int64_t whole;
};

// Takes the last pixels of a run through a kernel as one whole group.
struct padded_group {
    std::array<uint8_t, 4 * group_pixels> rgb{};
    std::array<uint8_t, 2 * group_pixels> uyvy{};
    std::array<uint8_t, group_pixels> alpha{};
};

// Takes 1 to 8 pixels. The kernel works on the padded copy, so it neither reads nor writes past
// the end of the caller's rows. With an odd count the last pixel gets its Cb and Y; the Cr, which
// the padding supplied, is not copied out.
bool rgb_tail_to_uyvy(rgb_order order, const uint8_t* src, uint8_t* dst, uint8_t* alpha, int64_t count) {
    padded_group group;
    group.rgb.fill(255);  // The padding must not spoil an opaque picture.
    std::memcpy(group.rgb.data(), src, 4 * count);
    const bool opaque =
        rgb_groups_to_uyvy(order, group.rgb.data(), group.uyvy.data(), group.alpha.data(), group_pixels);
    std::memcpy(dst, group.uyvy.data(), 2 * count);
    if (alpha != nullptr) std::memcpy(alpha, group.alpha.data(), count);
    return opaque;
}

// `previous_cr` serves a last pixel that has no partner, when no pair of the tail comes before it.
void uyvy_tail_to_rgb(rgb_order order, const uint8_t* src, const uint8_t* alpha, uint8_t* dst, int64_t count,
                      uint8_t previous_cr) {
    padded_group group;
    std::memcpy(group.uyvy.data(), src, 2 * count);
    // An odd count ends in Cb and Y without a Cr. With 3 pixels it is missing at byte 6 and is
    // taken from byte 2, the Cr of the pair before.
    if (count % 2 == 1) group.uyvy[2 * count] = count > 1 ? src[2 * count - 4] : previous_cr;
    group.alpha.fill(255);
    if (alpha != nullptr) std::memcpy(group.alpha.data(), alpha, count);
    uyvy_groups_to_rgb(order, group.uyvy.data(), group.alpha.data(), group.rgb.data(), group_pixels);
    std::memcpy(dst, group.rgb.data(), 4 * count);
}

void rgb_to_uyva(rgb_order order, input rgb, output uyvy, output alpha_plane, int width, int height, bool* opaque) {
    bool all_opaque = true;
    const auto run = [&](int64_t count, const uint8_t* src, uint8_t* dst, uint8_t* alpha = nullptr) {
        const auto convert = [&](auto kernel, int64_t from, int64_t to) {
            // An empty part must not reach its kernel: without AVX2 the wide part is empty, and
            // the processor could not run the function for it.
            if (from < to) {
                // `&=` does not short-circuit, so conversion goes on after the first pixel that is
                // not opaque.
                all_opaque &= kernel(order, src + 4 * from, dst + 2 * from, advanced(alpha, from), to - from);
            }
        };
        const run_split split(count);
        convert(avx2::rgb_groups_to_uyvy, 0, split.wide);
        convert(rgb_groups_to_uyvy, split.wide, split.whole);
        convert(rgb_tail_to_uyvy, split.whole, count);
    };
    for_each_run_with_alpha(width, height, run, rgb, uyvy, alpha_plane);
    if (opaque != nullptr) *opaque = all_opaque;
}

void uyva_to_rgb(rgb_order order, input uyvy, input alpha_plane, output rgb, int width, int height) {
    const auto run = [order](int64_t count, const uint8_t* src, uint8_t* dst, const uint8_t* alpha = nullptr) {
        const auto convert = [&](auto kernel, int64_t from, int64_t to, auto... more) {
            if (from < to) kernel(order, src + 2 * from, advanced(alpha, from), dst + 4 * from, to - from, more...);
        };
        const run_split split(count);
        convert(avx2::uyvy_groups_to_rgb, 0, split.wide);
        convert(uyvy_groups_to_rgb, split.wide, split.whole);
        // The tail starts after whole groups, so the Cr before it is two bytes back: byte 14 when
        // `whole` is 8.
        convert(uyvy_tail_to_rgb, split.whole, count, split.whole > 0 ? src[2 * split.whole - 2] : neutral_chroma);
    };
    for_each_run_with_alpha(width, height, run, uyvy, rgb, alpha_plane);
}

// Unchanged pixels are skipped and `dst` keeps what it had there, so it should already hold the
// converted reference. All four bytes are compared, and a difference in the unused fourth one
// counts as a change too. Groups go singly through the one-lane kernel, as a two-lane step would
// cover 16 pixels.
bool changed_run_to_uyvy(int64_t count, const uint8_t* src, const uint8_t* reference, uint8_t* dst) {
    bool changed = false;
    const auto convert_if_changed = [&](auto kernel, int64_t from, int64_t pixels) {
        if (std::memcmp(src + 4 * from, reference + 4 * from, 4 * pixels) == 0) return;
        kernel(rgb_order::bgr, src + 4 * from, dst + 2 * from, nullptr, pixels);
        changed = true;
    };
    int64_t i = 0;
    for (; i + group_pixels <= count; i += group_pixels) {
        convert_if_changed(rgb_groups_to_uyvy, i, group_pixels);
    }
    // Steps of two keep each Cb and Cr with their pair. A run of 13 leaves pairs at 8 and 10 and a
    // single pixel at 12.
    for (; i < count; i += 2) convert_if_changed(rgb_tail_to_uyvy, i, std::min<int64_t>(count - i, 2));
    return changed;
}

}  // namespace

void bgrx_to_uyvy_2(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int width, int height) {
    bgra_to_uyva(src, src_stride, dst, dst_stride, nullptr, 0, width, height, nullptr);
}

void rgbx_to_uyvy(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int width, int height) {
    rgba_to_uyva(src, src_stride, dst, dst_stride, nullptr, 0, width, height, nullptr);
}

void bgra_to_uyva(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, uint8_t* alpha, int alpha_stride,
                  int width, int height, bool* opaque) {
    rgb_to_uyva(rgb_order::bgr, {src, src_stride, 4}, {dst, dst_stride, 2}, {alpha, alpha_stride, 1}, width, height,
                opaque);
}

void rgba_to_uyva(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, uint8_t* alpha, int alpha_stride,
                  int width, int height, bool* opaque) {
    rgb_to_uyva(rgb_order::rgb, {src, src_stride, 4}, {dst, dst_stride, 2}, {alpha, alpha_stride, 1}, width, height,
                opaque);
}

bool changed_bgrx_to_uyvy(const uint8_t* src, int src_stride, const uint8_t* reference, int reference_stride,
                          uint8_t* dst, int dst_stride, int width, int height) {
    bool changed = false;
    // With `||` in place of `|=`, the rows after the first changed one would not be converted.
    const auto run = [&](auto... arguments) { changed |= changed_run_to_uyvy(arguments...); };
    for_each_run(width, height, run, input{src, src_stride, 4}, input{reference, reference_stride, 4},
                 output{dst, dst_stride, 2});
    return changed;
}

void uyvy_to_bgrx(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int width, int height) {
    uyva_to_bgra(src, src_stride, nullptr, 0, dst, dst_stride, width, height);
}

void uyvy_to_rgbx(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int width, int height) {
    uyva_to_rgba(src, src_stride, nullptr, 0, dst, dst_stride, width, height);
}

void uyva_to_bgra(const uint8_t* src, int src_stride, const uint8_t* alpha, int alpha_stride, uint8_t* dst,
                  int dst_stride, int width, int height) {
    uyva_to_rgb(rgb_order::bgr, {src, src_stride, 2}, {alpha, alpha_stride, 1}, {dst, dst_stride, 4}, width, height);
}

void uyva_to_rgba(const uint8_t* src, int src_stride, const uint8_t* alpha, int alpha_stride, uint8_t* dst,
                  int dst_stride, int width, int height) {
    uyva_to_rgb(rgb_order::rgb, {src, src_stride, 2}, {alpha, alpha_stride, 1}, {dst, dst_stride, 4}, width, height);
}

// Bytes take the place of pixels here, so any format will do. If both strides equal `row_bytes`
// and that is even, the whole plane is one memcpy. The two planes must not overlap.
void copy_plane(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int64_t row_bytes, int height) {
    const auto copy_bytes = [](int64_t count, const uint8_t* from, uint8_t* to) { std::memcpy(to, from, count); };
    for_each_run(row_bytes, height, copy_bytes, input{src, src_stride, 1}, output{dst, dst_stride, 1});
}

}  // namespace Vellumcore::ZEM
