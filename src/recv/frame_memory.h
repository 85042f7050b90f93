// The memory of received frames. It ends up with the application, so it comes from malloc and returns to free.
#pragma once

#include <cstdlib>
#include <memory>

#include "zem/zem.h"

namespace Vellumcore::ZEM::Receive {

struct malloc_deleter {
    void operator()(void* memory) const { std::free(memory); }
};

template <class T>
using malloc_ptr = std::unique_ptr<T, malloc_deleter>;

// Null when memory runs out. Never null for a count of 0, which empty audio asks for: some C libraries answer null.
template <class T>
malloc_ptr<T> allocate(size_t count) {
    return malloc_ptr<T>(static_cast<T*>(std::malloc(count > 0 ? count * sizeof(T) : 1)));
}

// Null for a null or empty text.
malloc_ptr<char> copy_text(const char* text);

void free_text(const char* text);
void free_frame(const ZEMlib_video_frame_v2& frame);
void free_frame(const ZEMlib_audio_frame_v2& frame);
void free_frame(const ZEMlib_metadata_frame& frame);

}  // namespace Vellumcore::ZEM::Receive
