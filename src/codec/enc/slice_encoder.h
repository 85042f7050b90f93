// Codes one slice of a field, from its pixels or again from what difference coding saved of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/core/quantiser.h"
#include "codec/core/saved_coefficients.h"
#include "codec/core/slice_geometry.h"
#include "codec/core/stream_kind.h"
#include "codec/enc/macroblock_loader.h"
#include "core/cpu.h"

namespace Vellumcore::ZEM {

struct KvxEncodeJob {
    KvxStreamKind kind;
    KvxColorSpace color_space;
    KvxSliceGeometry geometry;
    int slice;
    cpu_level cpu;
    const KvxQuantiser* quantiser;
    KvxFrameMode mode;
    KvxBlock* saved;  // The slice's own buffer. Unused in plain mode.
};

struct KvxCodedSlice {
    size_t bytes = 0;              // With the byte count, which is wrong when this does not fit its 24 bits.
    bool dc_out_of_range = false;  // The slice is part of a difference frame that must not be sent.
};

// The room that a slice needs, whatever its picture.
size_t KvxMaxSliceBytes(const KvxStreamKind& kind, const KvxSliceGeometry& geometry, int slice);

// A colour space that is no input gives a slice without macroblocks.
KvxCodedSlice KvxEncodeSliceByKind(const KvxEncodeJob& job, const KvxSourceField& field, uint8_t* out);

// Writes the bits that a reference frame of the last picture would have had.
KvxCodedSlice KvxEncodeSavedSlice(const KvxEncodeJob& job, uint8_t* out);

}  // namespace Vellumcore::ZEM
