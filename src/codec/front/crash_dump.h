// Keeps the evidence of a frame that would have taken the decoder outside its buffers.
#pragma once

#include <cstdint>
#include <span>

#include "codec/core/color_space.h"
#include "codec/core/picture.h"

namespace Vellumcore::ZEM {

// Writes the frame to "KVX_Crash_Input" and the start of the picture to "KVX_Crash_Output", in the current directory.
// A file that exists is left as it is, so a stream of damaged frames leaves only its first.
void KvxWriteCrashDump(std::span<const uint8_t> frame, const KvxTargetPicture& picture, KvxColorSpace color_space,
                       int width, int lines);

}  // namespace Vellumcore::ZEM
