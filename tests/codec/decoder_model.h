// A plain twin of the decoder. It makes up frames code by code, apart from the encoder, and says what they decode to.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string_view>
#include <vector>

#include "codec/core/code_words.h"
#include "codec/core/color_space.h"
#include "codec/core/picture.h"
#include "codec/core/saved_coefficients.h"
#include "codec/core/stream_kind.h"

namespace Vellumcore::ZEM::test {

struct run_level {
    int run;
    int level;
};

struct coded_block {
    int dc_difference = 0;
    std::vector<run_level> levels = {};
};

// Bits in the order of a slice.
class bit_string {
public:
    bit_string() = default;
    // Ones and zeros; anything else is for the eye.
    explicit bit_string(std::string_view text) { put(text); }

    bit_string& put(std::string_view text);
    bit_string& put(KvxCode code);
    bit_string& put(KvxComponent component, const coded_block& block);

    size_t size() const { return size_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t size_ = 0;
};

using field_bits = std::array<bit_string, KvxSlicesPerField>;

// A frame of one field or two, without a byte after it.
std::vector<uint8_t> frame_of(int quality_byte, const std::vector<field_bits>& fields);

// Any mix of flat, sparse and full blocks, with every word, escapes, and values far out of range.
coded_block random_block(std::mt19937& random);

// One field of a stream, with what difference coding remembers of it.
class model_field {
public:
    model_field(const KvxStreamKind& kind, KvxColorSpace output, int width, int lines);

    field_bits make_up(int quality, KvxFrameMode mode, std::mt19937& random);

    // Writes what the last one decodes to.
    void draw(KvxTargetPicture picture) const;

private:
    using block_values = std::array<int, KvxBlockCoefficients>;

    void make_up_macroblock(bit_string& bits, int column, int row, std::mt19937& random);
    void make_up_alpha_plane(bit_string& bits, int column, int row, std::mt19937& random);
    block_values rebuild(const coded_block& block, int dc, block_values& saved) const;
    void draw_pixel(const KvxTargetPicture& picture, int x, int y) const;
    int chroma_at(KvxComponent component, int x, int y) const;

    KvxStreamKind kind_;
    KvxColorSpace output_;
    int width_;
    int lines_;
    int quality_ = 0;
    KvxFrameMode mode_ = KvxFrameMode::plain;
    std::array<int, KvxComponentCount> predictors_ = {};
    std::map<std::array<int, 3>, block_values> saved_;
    std::vector<std::vector<uint8_t>> planes_[KvxComponentCount];
};

}  // namespace Vellumcore::ZEM::test
