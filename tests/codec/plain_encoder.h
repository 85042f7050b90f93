// The encoder written plainly, one sample and one bit at a time, to hold the vectorised one against.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "codec/core/block_pairs.h"
#include "codec/encoding.h"
#include "core/cpu.h"

namespace Vellumcore::ZEM::test {

// Samples line by line, or coefficients in natural order.
using plain_block = std::array<int, 64>;

plain_block plain_forward_dct(const plain_block& samples, KvxColumnPass pass);

class plain_bit_string {
public:
    void put(uint32_t bits, int length);
    void put_block(const plain_block& levels, int dc_difference, bool chroma);
    void put_alpha_plane(const std::vector<int>& samples, std::array<int, 16>& above);

    std::vector<uint8_t> bytes;
    size_t length = 0;
};

struct plain_settings {
    uint32_t kind;
    int quality;
    cpu_level cpu;
    bool interlaced = false;
    std::optional<KvxChroma> chroma = {};  // In place of the kind's own.

    KvxStreamKind layout() const;
};

// With `previous` it is a difference frame.
frame_bytes plain_frame(const plain_settings& settings, const source_picture& picture,
                        const source_picture* previous = nullptr);

}  // namespace Vellumcore::ZEM::test
