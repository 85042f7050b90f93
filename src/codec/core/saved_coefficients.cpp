// What difference coding remembers of the last frame: the quantised coefficients of every block.
#include "codec/core/saved_coefficients.h"

namespace Vellumcore::ZEM {

// Gives the slices of a field row buffers of equal size, counted for slice 0, which has the most
// rows, and with a partial column rounded up. The edge slice gets sixteen more blocks for every
// row of the field when the width leaves a remainder.
KvxSavedCoefficients::KvxSavedCoefficients(const KvxStreamKind& kind, const KvxSliceGeometry& geometry) {
    const size_t blocks = KvxColorBlockCount(kind.chroma) + (kind.alpha == KvxAlpha::none ? 0 : KvxAlphaBlocks);
    const size_t columns = (geometry.width + KvxMacroblockSize - 1) / KvxMacroblockSize;
    const size_t row_blocks = geometry.rows_in_slice(0) * columns * blocks;
    const size_t edge_blocks = geometry.width % KvxMacroblockSize == 0 ? 0 : geometry.rows() * KvxMaxBlocks;
    for (auto& field : buffers_) {
        for (int slice = 0; slice < KvxSlicesPerField; ++slice) {
            field[slice].resize(row_blocks + (slice == KvxEdgeSlice ? edge_blocks : 0));
        }
    }
}

// An empty vector's data() need not be null, so emptiness is turned into null here.
KvxBlock* KvxSavedCoefficients::slice(int field, int slice) {
    std::vector<KvxBlock>& buffer = buffers_[field][slice];
    return buffer.empty() ? nullptr : buffer.data();
}

}  // namespace Vellumcore::ZEM
