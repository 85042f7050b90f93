// Fetches the macroblocks of one field, and completes those that reach past its right or bottom edge.
#pragma once

#include "codec/core/block_pairs.h"
#include "codec/core/picture.h"
#include "codec/core/slice_geometry.h"
#include "codec/core/stream_kind.h"
#include "codec/enc/load_kernels.h"

namespace Vellumcore::ZEM {

// A field, or a progressive picture, that is to be coded.
struct KvxSourceField {
    KvxSourcePicture picture;
    // How many lines the second plane has. An odd field of a 4:2:0 picture can be one short of what its height needs.
    int second_plane_lines;
};

class KvxMacroblockLoader {
public:
    // With `even_chroma_lines`, whole UYVY macroblocks give a 4:2:0 stream the chroma of their even lines.
    KvxMacroblockLoader(const KvxSourceField& field, KvxColorSpace color_space, const KvxStreamKind& kind,
                        const KvxSliceGeometry& geometry, bool even_chroma_lines);

    // Returns the colour pairs and, for a kind with alpha, 16 lines of that. They last until the next call.
    const KvxSampleLine* load(int column, int row);

private:
    void run_kernels(KvxLoadKernel color, const KvxSourcePicture& picture);
    void load_partial(int column, int row);
    void load_staged(int column, int row, int width, int lines);
    void pad_right(int width);
    void pad_below(int lines);

    KvxSampleLine* chroma_lines() { return lines_ + KvxMacroblockSize; }
    KvxSampleLine* alpha_lines() { return lines_ + KvxColorBlockCount(chroma_) / 2 * KvxBlockSize; }

    KvxSourceField field_;
    KvxColorSpace color_space_;
    KvxChroma chroma_;
    KvxSliceGeometry geometry_;
    KvxLoadKernels kernels_;
    KvxLoadKernel whole_color_kernel_;
    KvxSampleLine lines_[KvxMaxPairs * KvxBlockSize];
};

}  // namespace Vellumcore::ZEM
