// Fetches the macroblocks of one field, and completes those that reach past its right or bottom edge.
#include "codec/enc/macroblock_loader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "codec/core/code_words.h"
#include "codec/enc/inputs.h"

namespace Vellumcore::ZEM {
namespace {

constexpr uint8_t padding = 128;
constexpr int widest_line_bytes = 4 * KvxMacroblockSize;

// Pads the samples `from` up to `to` of each line.
void pad_columns(KvxSampleLine* lines, int count, int from, int to) {
    for (int y = 0; y < count; ++y) std::fill(lines[y].samples + from, lines[y].samples + to, padding);
}

void pad_chroma_columns(KvxSampleLine* lines, int count, int from) {
    from = std::clamp(from, 0, KvxBlockSize);
    pad_columns(lines, count, from, KvxBlockSize);
    pad_columns(lines, count, KvxBlockSize + from, 2 * KvxBlockSize);
}

void make_opaque(KvxSampleLine* lines, int from) {
    std::memset(lines + from, KvxOpaqueAlpha, (KvxMacroblockSize - from) * sizeof(KvxSampleLine));
}

}  // namespace

KvxMacroblockLoader::KvxMacroblockLoader(const KvxSourceField& field, KvxColorSpace color_space,
                                         const KvxStreamKind& kind, const KvxSliceGeometry& geometry,
                                         bool even_chroma_lines)
    : field_(field),
      color_space_(color_space),
      chroma_(kind.chroma),
      geometry_(geometry),
      kernels_(KvxLoadKernelsFor(color_space, kind.chroma)),
      whole_color_kernel_(even_chroma_lines && chroma_ == KvxChroma::c420 ? KvxLoadUyvyEvenChroma : kernels_.color) {
    if (kind.alpha == KvxAlpha::none) kernels_.alpha = nullptr;
    make_opaque(alpha_lines(), 0);  // It stays so for an input without alpha.
}

const KvxSampleLine* KvxMacroblockLoader::load(int column, int row) {
    if (!geometry_.is_whole(column, row)) {
        load_partial(column, row);
        return lines_;
    }
    const KvxColorSpaceTraits& traits = KvxTraitsOf(color_space_);
    const int x = column * KvxMacroblockSize, y = row * KvxMacroblockSize;
    KvxSourcePicture corner = field_.picture;
    corner.first.data = corner.first.line(y) + x * traits.bytes_per_pixel;
    if (traits.second_bytes_per_pixel != 0) {
        corner.second.data = corner.second.line(y >> traits.second_half_height) + x * traits.second_bytes_per_pixel;
    }
    run_kernels(whole_color_kernel_, corner);
    return lines_;
}

void KvxMacroblockLoader::run_kernels(KvxLoadKernel color, const KvxSourcePicture& picture) {
    color(picture, lines_);
    if (kernels_.alpha) kernels_.alpha(picture, alpha_lines());
}

void KvxMacroblockLoader::load_partial(int column, int row) {
    const int width = std::min(geometry_.width - column * KvxMacroblockSize, KvxMacroblockSize);
    int lines = geometry_.lines_in_row(row);
    // Two-plane pictures are read in line pairs, except in the edge column. A lone line is still coded, since every
    // decoder expects its row.
    if (KvxInputOf(color_space_).cb.in_second_plane && width == KvxMacroblockSize && lines > 1) lines &= ~1;

    load_staged(column, row, width, lines);
    if (width < KvxMacroblockSize) pad_right(width);
    pad_below(lines);
}

// The kernels read whole macroblocks, so they are given a copy, in which the last line repeats.
void KvxMacroblockLoader::load_staged(int column, int row, int width, int lines) {
    const KvxColorSpaceTraits& traits = KvxTraitsOf(color_space_);
    const int x = column * KvxMacroblockSize, top = row * KvxMacroblockSize;
    uint8_t first[KvxMacroblockSize][widest_line_bytes] = {};
    uint8_t second[KvxMacroblockSize][widest_line_bytes] = {};
    for (int y = 0; y < KvxMacroblockSize; ++y) {
        const int source = top + std::min(y, lines - 1);
        std::memcpy(first[y], field_.picture.first.line(source) + x * traits.bytes_per_pixel,
                    width * traits.bytes_per_pixel);
        if (traits.second_bytes_per_pixel == 0) continue;
        const int second_source = std::min(source >> traits.second_half_height, field_.second_plane_lines - 1);
        // The chroma of an odd last pixel is not coded, and need not exist.
        const int second_width = color_space_ == KvxColorSpace::uyva ? width : width & ~1;
        std::memcpy(second[y >> traits.second_half_height],
                    field_.picture.second.line(second_source) + x * traits.second_bytes_per_pixel,
                    second_width * traits.second_bytes_per_pixel);
    }
    run_kernels(kernels_.color, {{first[0], widest_line_bytes}, {second[0], widest_line_bytes}});
}

// Only RGB keeps the colour of an odd last pixel, and only RGB and UYVA its alpha.
void KvxMacroblockLoader::pad_right(int width) {
    const int color_width = KvxInputOf(color_space_).rgb ? width : width & ~1;
    pad_columns(lines_, KvxMacroblockSize, color_width, KvxMacroblockSize);
    if (chroma_ == KvxChroma::c444) {
        pad_chroma_columns(chroma_lines(), KvxMacroblockSize, color_width);
        pad_chroma_columns(chroma_lines() + KvxMacroblockSize, KvxMacroblockSize, color_width - KvxBlockSize);
    } else {
        pad_chroma_columns(chroma_lines(), static_cast<int>(alpha_lines() - chroma_lines()), (color_width + 1) / 2);
    }
    if (!kernels_.alpha) return;
    pad_columns(alpha_lines(), KvxMacroblockSize, color_space_ == KvxColorSpace::uyva ? width : color_width,
                KvxMacroblockSize);
}

// All else has repeated its last line already.
void KvxMacroblockLoader::pad_below(int lines) {
    if (chroma_ == KvxChroma::c420) {
        KvxSampleLine* const last_formed = chroma_lines() + (lines - 1) / 2;
        std::fill(last_formed + 1, chroma_lines() + KvxBlockSize, *last_formed);
    }
    if (color_space_ == KvxColorSpace::uyva) make_opaque(alpha_lines(), lines);
}

}  // namespace Vellumcore::ZEM
