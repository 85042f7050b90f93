// Codes pictures as frames: the header, the fields, and the choice between reference and difference frames.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/core/picture.h"
#include "codec/front/context.h"

namespace Vellumcore::ZEM {

// Finishes a new context as an encoder. Returns 0, or -2 when the picture's alpha does not suit the stream kind or the
// picture format is unknown. The context codes either way.
int CompressBegin(KvxContext& context);

// The room that `out` needs below.
size_t KvxEncodedFrameBound(const KvxContext& context);

// Each returns the size of the frame, or 0 when there is none to send.
size_t KvxEncodeProgressiveFrame(KvxContext& context, uint8_t* out, const KvxSourcePicture& picture);
size_t KvxEncodeInterlacedFrame(KvxContext& context, uint8_t* out, const KvxSourcePicture& picture);
size_t KvxEncodeSingleField(KvxContext& context, uint8_t* out, const KvxSourcePicture& picture, int field);
size_t KvxEncodeReferenceFrame(KvxContext& context, uint8_t* out);

}  // namespace Vellumcore::ZEM
