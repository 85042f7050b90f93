/*
 * Makes repeatable test data, and computes the common CRC-32 bit by bit, without a table.
 */
#include "support/bytes.h"

#include <random>

namespace Vellumcore::ZEM::test {

std::vector<uint8_t> hashed_bytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    // The product wraps at 32 bits: i = 1 gives 0x9E3779B1 and so 0x9E, i = 2 gives 0x3C6EF362 and
    // so 0x3C.
    for (uint32_t i = 0; i < count; ++i) bytes[i] = i * 2654435761u >> 24;
    return bytes;
}

std::vector<uint8_t> random_bytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

uint32_t crc32(std::span<const uint8_t> bytes) {
    uint32_t crc = ~0u;
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    return ~crc;
}

}  // namespace Vellumcore::ZEM::test
