// Reads a slice's bits, least significant first, and never touches a byte outside the slice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace Vellumcore::ZEM {

// Past the end it yields zeros, so a caller decodes freely and asks `ran_out` once in a while. Code for wider
// processors uses it too, which is why its small members are always inlined: no copy of them may be linked.
class KvxBitReader {
public:
    static constexpr int max_skip = 24;

    // `position` is the number of the first bit to read, and may lie past the end.
    explicit KvxBitReader(std::span<const uint8_t> bytes, uint64_t position = 0);

    // The coming bits, the next one in bit 0. At least 32 of them are valid.
    [[gnu::always_inline]] uint64_t peek() const { return window_; }

    // Refilling first lets it overlap the table look-up that `bits` usually comes from.
    [[gnu::always_inline]] void skip(unsigned bits) {
        refill();
        window_ >>= bits;
        held_ -= bits;
    }

    // Negative once more bits have been taken than there are.
    [[gnu::always_inline]] int64_t bits_left() const { return held_ - 8 * next_; }
    [[gnu::always_inline]] bool ran_out() const { return bits_left() < 0; }

private:
    static constexpr ptrdiff_t word_bytes = sizeof(uint64_t);

    // Tops the window up to at least 56 bits. The bits above `held_` are the stream's too, so loading them twice is
    // harmless.
    [[gnu::always_inline]] void refill() {
        uint64_t word = 0;
        if (next_ <= -word_bytes) [[likely]] {
            std::memcpy(&word, end_ + next_, word_bytes);
        } else {
#pragma GCC unroll 1
            for (ptrdiff_t i = -1; i >= next_; --i) word = word << 8 | end_[i];
        }
        window_ |= word << held_;
        next_ += (held_ ^ 63) / 8;
        held_ |= 56;
    }

    const uint8_t* end_;
    ptrdiff_t next_;  // The first byte that `held_` does not count, measured from the end.
    uint64_t window_ = 0;
    unsigned held_ = 0;
};

}  // namespace Vellumcore::ZEM
