// Appends codes to a slice, least significant bit first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/core/code_words.h"
#include "core/byte_order.h"

namespace Vellumcore::ZEM {

// It checks no bounds: its users size their buffers for the worst case. It is always inlined, so that files built for
// wider vectors leave no copy for baseline code to link.
class KvxBitWriter {
public:
    // Zeros may be written this far past the last bit.
    static constexpr size_t overrun_bytes = 8;
    static constexpr uint32_t max_length = 56;

    explicit KvxBitWriter(uint8_t* buffer) : next_(buffer) {}

    // `bits` has nothing set above its `length`.
    [[gnu::always_inline]] void put(uint64_t bits, uint32_t length) {
        pending_ |= bits << count_;
        count_ += length;
        store_le(next_, pending_);
        next_ += count_ / 8;
        pending_ >>= count_ & ~7U;
        count_ %= 8;
    }

    [[gnu::always_inline]] void put(KvxCode code) { put(code.bits, code.length); }

    // Past the last byte that holds a bit.
    uint8_t* end() const { return next_ + (count_ != 0); }

private:
    uint8_t* next_;
    uint64_t pending_ = 0;
    uint32_t count_ = 0;
};

}  // namespace Vellumcore::ZEM
