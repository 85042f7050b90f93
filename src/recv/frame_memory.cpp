// The memory of received frames.
#include "recv/frame_memory.h"

#include <cstring>

namespace Vellumcore::ZEM::Receive {

malloc_ptr<char> copy_text(const char* text) {
    if (!text || !*text) return nullptr;
    const size_t bytes = std::strlen(text) + 1;
    auto copy = allocate<char>(bytes);
    if (copy) std::memcpy(copy.get(), text, bytes);
    return copy;
}

void free_text(const char* text) {
    std::free(const_cast<char*>(text));
}

void free_frame(const ZEMlib_video_frame_v2& frame) {
    std::free(frame.data);
    free_text(frame.metadata);
}

void free_frame(const ZEMlib_audio_frame_v2& frame) {
    std::free(frame.data);
    free_text(frame.metadata);
}

void free_frame(const ZEMlib_metadata_frame& frame) {
    free_text(frame.data);
}

}  // namespace Vellumcore::ZEM::Receive
