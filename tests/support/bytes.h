// Test data, and a checksum to compare results by.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Vellumcore::ZEM::test {

// Byte i is the top byte of i x 2654435761 in 32 bits.
std::vector<uint8_t> hashed_bytes(size_t count);
// The same for the same seed, on every system.
std::vector<uint8_t> random_bytes(size_t count, uint32_t seed = 1);

uint32_t crc32(std::span<const uint8_t> bytes);

inline std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace Vellumcore::ZEM::test
