// A plane in a buffer that ends with its outer rows, so that the address sanitizer sees any access beyond them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace Vellumcore::ZEM::test {

using bytes = std::vector<uint8_t>;

enum class row_layout { packed, padded, bottom_up };
inline constexpr std::array row_layouts{row_layout::packed, row_layout::padded, row_layout::bottom_up};

class test_plane {
public:
    static constexpr uint8_t unwritten = 0xA5;

    test_plane(int row_bytes, int height, row_layout layout = row_layout::packed)
        : row_bytes_(row_bytes),
          height_(height),
          pitch_(layout == row_layout::packed ? row_bytes : row_bytes + 5),
          bottom_up_(layout == row_layout::bottom_up),
          buffer_(pitch_ * (height - 1) + row_bytes, unwritten) {}

    test_plane(const bytes& packed_rows, int height, row_layout layout = row_layout::packed)
        : test_plane(static_cast<int>(packed_rows.size()) / height, height, layout) {
        for (int y = 0; y < height; ++y) std::copy_n(&packed_rows[y * row_bytes_], row_bytes_, row(y));
    }

    uint8_t* data() { return row(0); }
    int stride() const { return bottom_up_ ? -pitch_ : pitch_; }

    // The rows back to back, or nothing if a byte between them was written.
    bytes rows() {
        for (size_t i = 0; i < buffer_.size(); ++i) {
            if (static_cast<int>(i % pitch_) >= row_bytes_ && buffer_[i] != unwritten) return {};
        }
        bytes packed;
        for (int y = 0; y < height_; ++y) packed.insert(packed.end(), row(y), row(y) + row_bytes_);
        return packed;
    }

private:
    uint8_t* row(int y) { return &buffer_[(bottom_up_ ? height_ - 1 - y : y) * pitch_]; }

    int row_bytes_;
    int height_;
    int pitch_;
    bool bottom_up_;
    bytes buffer_;
};

inline bytes repeated(const bytes& unit, int times) {
    bytes result;
    for (int i = 0; i < times; ++i) result.insert(result.end(), unit.begin(), unit.end());
    return result;
}

}  // namespace Vellumcore::ZEM::test
