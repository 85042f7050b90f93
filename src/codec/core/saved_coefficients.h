// What difference coding remembers of the last frame: the quantised coefficients of every block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/core/slice_geometry.h"
#include "codec/core/stream_kind.h"

namespace Vellumcore::ZEM {

enum class KvxFrameMode : uint8_t {
    plain,       // Blocks are coded as they are, and nothing is saved.
    reference,   // Blocks are coded as they are, and saved.
    difference,  // Blocks are coded as their change from the saved ones, and saved.
};

struct alignas(32) KvxBlock {
    int16_t values[KvxBlockCoefficients];
};

// One buffer for each slice of each field, which holds its blocks in coding order and starts as zeros. A macroblock of
// a kind with alpha has room for four alpha blocks, also when its alpha is a lossless plane.
class KvxSavedCoefficients {
public:
    // Keeps nothing.
    KvxSavedCoefficients() = default;
    KvxSavedCoefficients(const KvxStreamKind& kind, const KvxSliceGeometry& geometry);

    // Null when nothing is kept.
    KvxBlock* slice(int field, int slice);
    size_t slice_bytes(int slice) const { return buffers_[0][slice].size() * sizeof(KvxBlock); }

private:
    std::array<std::array<std::vector<KvxBlock>, KvxSlicesPerField>, 2> buffers_;
};

}  // namespace Vellumcore::ZEM
