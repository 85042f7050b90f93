// Walks the macroblocks of a slice: its rows, and in the last slice the column at the right edge.
#include "codec/dec/slice_decoder.h"

#include "codec/asm/fast_decoder.h"
#include "codec/dec/lossless_alpha.h"
#include "codec/dec/stores.h"

namespace Vellumcore::ZEM {
namespace {

// With less than this left after its rows, a slice is taken to have no right-edge column, and that is no damage.
constexpr int64_t min_edge_bytes = 6;

// These layouts hold whole pairs of pixels only.
bool is_packed_422(KvxColorSpace output) {
    return output == KvxColorSpace::yuy2 || output == KvxColorSpace::uyvy || output == KvxColorSpace::uyva;
}

// These hold whole pairs of lines only.
bool has_chroma_plane(KvxColorSpace output) {
    return output != KvxColorSpace::uyva && KvxTraitsOf(output).second_bytes_per_pixel != 0;
}

// The pairings of live video take two short cuts that show in the samples: they fill flat blocks in reference frames
// too, and wrap the DC in difference frames only.
KvxBlockRules rules_for(const KvxFieldDecodeJob& job) {
    const KvxAlpha live_alpha = job.color_space == KvxColorSpace::uyva ? KvxAlpha::dct : KvxAlpha::none;
    const bool live = is_packed_422(job.color_space) && job.kind.alpha == live_alpha;
    const bool difference = job.mode == KvxFrameMode::difference;
    return {.mode = job.mode,
            .fill_flat = live ? !difference : job.mode == KvxFrameMode::plain,
            .wrap_dc = !live || difference};
}

class SliceWalk {
public:
    SliceWalk(const KvxFieldDecodeJob& job, std::span<const uint8_t> bits, KvxBlock* saved)
        : frame_(job.kind, job.quantiser.steps, rules_for(job), KvxBitReader(bits), saved),
          store_(job.kind.chroma, job.color_space, job.picture),
          decode_blocks_(KvxFastDecoderFor(job.cpu)),
          job_(job),
          geometry_{job.geometry.width,
                    has_chroma_plane(job.color_space) ? job.geometry.lines & ~1 : job.geometry.lines} {}

    bool decode_rows(int slice) {
        // A last row that this output has no line for is decoded all the same, or its bits would pass for a right edge.
        for (int row = slice; row < job_.geometry.rows(); row += KvxSlicesPerField) {
            frame_.reset_prediction();
            for (int column = 0; column < geometry_.whole_columns(); ++column) {
                if (!decode_macroblock(column, row, KvxMacroblockSize)) return false;
            }
        }
        return true;
    }

    bool decode_right_edge() {
        const int width =
            is_packed_422(job_.color_space) ? geometry_.edge_width() : geometry_.width % KvxMacroblockSize;
        if (width == 0 || frame_.reader.bits_left() / 8 < min_edge_bytes) return true;
        for (int row = 0; row < geometry_.rows(); ++row) {
            frame_.reset_prediction();
            if (!decode_macroblock(geometry_.whole_columns(), row, width)) return false;
        }
        return true;
    }

private:
    bool decode_macroblock(int column, int row, int width) {
        if (!decode_blocks_(frame_)) return false;
        if (job_.kind.alpha == KvxAlpha::lossless && !KvxDecodeLosslessAlpha(frame_.reader, frame_.samples))
            return false;
        if (frame_.reader.ran_out()) return false;
        store_.write(frame_.samples, column, row, width, geometry_.lines_in_row(row));
        return true;
    }

    KvxDecoderFrame frame_;
    const KvxMacroblockStore store_;
    const KvxMacroblockDecoder decode_blocks_;
    const KvxFieldDecodeJob& job_;
    const KvxSliceGeometry geometry_;  // Without the line that the output cannot hold.
};

}  // namespace

bool KvxDecodeSliceByKind(const KvxFieldDecodeJob& job, int slice, std::span<const uint8_t> bits, KvxBlock* saved) {
    if (KvxTraitsOf(job.color_space).bytes_per_pixel == 0) return true;
    SliceWalk walk(job, bits, saved);
    return walk.decode_rows(slice) && (slice != KvxEdgeSlice || walk.decode_right_edge());
}

}  // namespace Vellumcore::ZEM
