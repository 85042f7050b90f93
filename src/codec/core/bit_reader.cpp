// Reads a slice's bits, least significant first, and never touches a byte outside the slice.
#include "codec/core/bit_reader.h"

namespace Vellumcore::ZEM {

KvxBitReader::KvxBitReader(std::span<const uint8_t> bytes, uint64_t position)
    : end_(bytes.data() + bytes.size()), next_(static_cast<ptrdiff_t>(position / 8 - bytes.size())) {
    skip(position % 8);
}

uint64_t KvxBitReader::load_last_bytes(const uint8_t* end, ptrdiff_t next) {
    uint64_t word = 0;
    for (ptrdiff_t i = -1; i >= next; --i) word = word << 8 | end[i];
    return word;
}

}  // namespace Vellumcore::ZEM
