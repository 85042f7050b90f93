// Reads a slice's bits, least significant first, and never touches a byte outside the slice.
#include "codec/core/bit_reader.h"

namespace Vellumcore::ZEM {

KvxBitReader::KvxBitReader(std::span<const uint8_t> bytes, uint64_t position)
    : end_(bytes.data() + bytes.size()), next_(static_cast<ptrdiff_t>(position / 8 - bytes.size())) {
    skip(position % 8);
}

}  // namespace Vellumcore::ZEM
