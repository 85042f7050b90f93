// Loads whole macroblocks from any picture layout, in the form that the block coder takes.
#pragma once

#include "codec/core/block_pairs.h"
#include "codec/core/picture.h"
#include "codec/core/stream_kind.h"

namespace Vellumcore::ZEM {

// Reads the 16x16 pixels at the top left of `picture`, and nothing else.
using KvxLoadKernel = void (*)(const KvxSourcePicture& picture, KvxSampleLine* lines);

struct KvxLoadKernels {
    KvxLoadKernel color = nullptr;  // Luma and chroma. Null for a colour space that is no input.
    KvxLoadKernel alpha = nullptr;  // Null for an input without alpha.
};

KvxLoadKernels KvxLoadKernelsFor(KvxColorSpace color_space, KvxChroma chroma);

// UYVY into 4:2:0 as the row encoder takes it, with chroma from the even lines.
void KvxLoadUyvyEvenChroma(const KvxSourcePicture& picture, KvxSampleLine* lines);

}  // namespace Vellumcore::ZEM
