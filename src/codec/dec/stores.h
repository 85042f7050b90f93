// Writes a decoded macroblock into a picture, in each of the output layouts.
#pragma once

#include <cstdint>

#include "codec/core/color_space.h"
#include "codec/core/decoded_blocks.h"
#include "codec/core/picture.h"
#include "codec/core/stream_kind.h"

namespace Vellumcore::ZEM {

class KvxMacroblockStore {
public:
    // Writes a whole macroblock whose top left pixel starts both planes.
    using Kernel = void (*)(const KvxMacroblockSamples& samples, KvxPlane<uint8_t> first, KvxPlane<uint8_t> second);

    // The colour space is one that pictures can have.
    KvxMacroblockStore(KvxChroma chroma, KvxColorSpace color_space, const KvxTargetPicture& picture);

    // Writes the top left `width` by `lines` pixels of the macroblock at `column` and `row`, and no other byte.
    void write(const KvxMacroblockSamples& samples, int column, int row, int width, int lines) const;

private:
    Kernel kernel_;
    KvxColorSpaceTraits traits_;
    KvxTargetPicture picture_;
};

}  // namespace Vellumcore::ZEM
