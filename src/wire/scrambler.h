// The scrambler that covers the header region of a message. It is framing, not secrecy.
#pragma once

#include <span>

#include "wire/headers.h"

namespace Vellumcore::ZEM {

struct scrambler_state {
    // The key comes from the two sizes, also where only the type header is scrambled.
    explicit scrambler_state(const zem_send::msg_header& header);

    uint64_t s0;
    uint64_t s1;
};

// How many bytes after the frame header are scrambled: the type header, and a text's payload too.
size_t scrambled_size(const zem_send::msg_header& header);

// Both work in place. A state can be carried on to further bytes only after a multiple of 8.
void scramble_frame(scrambler_state& state, uint8_t* data, size_t length);
void unscramble_frame(scrambler_state& state, uint8_t* data, size_t length);

// Scrambles, in place, a message whose first buffer is its frame header, and marks it as scrambled.
void scramble_msg(std::span<const std::shared_ptr<buffer>> buffers);

}  // namespace Vellumcore::ZEM
