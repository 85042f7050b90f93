// The state of one encoder or decoder, and the set-up that the two share.
#pragma once

#include <cstdint>
#include <memory>

#include "codec/core/color_space.h"
#include "codec/core/quantiser.h"
#include "codec/core/saved_coefficients.h"
#include "codec/core/slice_geometry.h"
#include "codec/core/stream_kind.h"
#include "codec/front/format_header.h"
#include "codec/front/rate_control.h"
#include "codec/front/workers.h"
#include "core/cpu.h"

namespace Vellumcore::ZEM {

struct KvxContext {
    // Fixed at creation.
    KvxStreamKind kind{};
    KvxColorSpace color_space = KvxColorSpace::invalid;
    int width = 0;
    int height = 0;  // Of a whole frame.
    bool progressive = false;
    bool difference_mode = false;
    cpu_level cpu{};

    // Changed only between fields.
    int quality = 0;
    KvxQuantiser quantiser{};
    bool difference_frame = false;

    KvxSavedCoefficients saved;

    // The encoder's alone.
    bool field_coded[2] = {};  // Since the quality last changed.
    KvxRateControl rate_control;

    KvxWorkers workers;

    KvxSliceGeometry geometry(bool one_field) const { return {width, one_field ? height : height / 2}; }

    KvxFrameMode frame_mode() const {
        if (!difference_mode) return KvxFrameMode::plain;
        return difference_frame ? KvxFrameMode::difference : KvxFrameMode::reference;
    }
};

// Makes a context at the default quality, with its workers if the pictures are large, and lets `begin` finish it as an
// encoder or a decoder; that includes allocating `saved`. Null for an unknown FourCC, a size that is zero or past the
// limit, or when memory runs out, here or in `begin`.
std::unique_ptr<KvxContext> KvxCreateContext(const KvxFormatHeader& format, uint32_t fourcc, bool progressive,
                                             void (*begin)(KvxContext& context));

// Snaps the quality. A real change rebuilds the quantiser and ends the run of difference frames.
void KvxSetQuality(KvxContext& context, int quality);

// The sink of the set-up's trace lines. It discards them.
template <class... Values>
void KvxTrace(const char* /*tag*/, const char* /*format*/, const Values&... /*values*/) {}

}  // namespace Vellumcore::ZEM
