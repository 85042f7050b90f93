// Decodes one slice of a field into a picture.
#pragma once

#include <cstdint>
#include <span>

#include "codec/core/color_space.h"
#include "codec/core/picture.h"
#include "codec/core/quantiser.h"
#include "codec/core/saved_coefficients.h"
#include "codec/core/slice_geometry.h"
#include "codec/core/stream_kind.h"
#include "core/cpu.h"

namespace Vellumcore::ZEM {

// What the four slices of a field have in common.
struct KvxFieldDecodeJob {
    KvxStreamKind kind;
    KvxColorSpace color_space;
    KvxSliceGeometry geometry;
    KvxTargetPicture picture;  // The field's lines only.
    const KvxQuantiser& quantiser;
    KvxFrameMode mode;
    cpu_level cpu;
};

// `bits` is the slice without its byte count, and `saved` its buffer, or null in plain mode. False for a damaged slice,
// which ends before the macroblock that shows it.
bool KvxDecodeSliceByKind(const KvxFieldDecodeJob& job, int slice, std::span<const uint8_t> bits, KvxBlock* saved);

}  // namespace Vellumcore::ZEM
