// A shift-and-xor key stream with the plain words fed back into its state.
#include "wire/scrambler.h"

#include <algorithm>

namespace Vellumcore::ZEM {
namespace {

// Part of the wire format: both ends must start from the same two constants. As they differ, s0
// and s1 differ too, although one key goes into both.
constexpr uint64_t key_c0 = 0x9E3779B97F4A7C15;
constexpr uint64_t key_c1 = 0xD1B54A32D192ED03;

enum class direction { scramble, unscramble };

// Transforms one word, or the first bytes of one whose other bytes count as zero.
template <direction way>
void step(scrambler_state& state, uint8_t* data, size_t length) {
    uint64_t in = 0;
    std::memcpy(&in, data, length);
    const uint64_t y = state.s1;
    const uint64_t t = state.s0 ^ (state.s0 << 23);
    const uint64_t z = t ^ y ^ (t >> 17) ^ (y >> 26);
    const uint64_t out = in ^ (z + y);
    state.s0 = y;
    // Both directions feed back the plain word, which keeps the two ends in step. After a short
    // word they part: the unscrambler's word has key stream in its upper bytes where the scrambler
    // had zeros.
    state.s1 = z ^ (way == direction::scramble ? in : out);
    std::memcpy(data, &out, length);
}

template <direction way>
void transform(scrambler_state& state, uint8_t* data, size_t length) {
    constexpr size_t word = sizeof(uint64_t);
    for (; length >= word; data += word, length -= word) step<way>(state, data, word);
    // The 14 bytes of a chunk header make one full word and a last one of 6 bytes.
    if (length > 0) step<way>(state, data, length);
}

uint64_t key_of(const zem_send::msg_header& header) {
    // Sizes of 8 and 4 add up to 12, and the key is 0x0000000C0000000C.
    const uint32_t size = header.header_size + header.payload_size;
    return size | uint64_t{size} << 32;
}

}  // namespace

scrambler_state::scrambler_state(const zem_send::msg_header& header)
    : s0(key_of(header) ^ key_c0), s1(key_of(header) ^ key_c1) {}

size_t scrambled_size(const zem_send::msg_header& header) {
    return size_t{header.header_size} + (header.type == zem_send::type_text ? header.payload_size : 0);
}

void scramble_frame(scrambler_state& state, uint8_t* data, size_t length) {
    transform<direction::scramble>(state, data, length);
}

void unscramble_frame(scrambler_state& state, uint8_t* data, size_t length) {
    transform<direction::unscramble>(state, data, length);
}

void scramble_msg(std::span<const std::shared_ptr<buffer>> buffers) {
    auto header = read_header<zem_send::msg_header>(buffers.front()->data);
    // The flag goes into the shared buffer itself, so a second call on the same buffers would
    // scramble them twice.
    header.version |= zem_send::scrambled_bit;
    write_header(buffers.front()->data, header);

    scrambler_state state(header);
    size_t left = scrambled_size(header);
    for (const auto& part : buffers.subspan(1)) {
        // One state runs through all the parts, so each part that has scrambled bytes after it
        // must be a multiple of 8 long. Once nothing is left, the length is 0 and later parts,
        // such as a video payload, stay as they are.
        const size_t length = std::min(left, part->size);
        scramble_frame(state, part->data, length);
        left -= length;
    }
}

}  // namespace Vellumcore::ZEM
