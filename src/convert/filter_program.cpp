// Builds the table that resamples a row, and runs it.
#include "convert/filter_program.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "convert/scale_axis.h"
#include "core/cpu.h"

namespace Vellumcore::ZEM {
namespace {

constexpr int64_t last_tap = vector_bytes - 1;

// An output byte: `phase` 64ths of source byte `second`, and the rest of source byte `first`.
struct byte_mix {
    int64_t first;
    int64_t second;
    int phase;
};

// A partner without weight is not named, since it may lie past the row.
byte_mix mix_with_next(int64_t first, int distance, int phase) {
    return {first, phase == 0 ? first : first + distance, phase};
}

// What each byte of the output row is made of.
class row_mapping {
public:
    row_mapping(plane_format format, int source_width, int target_width)
        : format_(format),
          source_width_(source_width),
          target_width_(target_width),
          axis_(source_width, target_width) {}

    int64_t source_bytes() const { return row_bytes_of(format_, source_width_); }

    // Bytes after the row, which only fill up the last step, repeat its last byte.
    byte_mix at(int64_t byte) const {
        byte = std::min(byte, row_bytes_of(format_, target_width_) - 1);
        const byte_mix mix = interpolated(byte);
        // Four outputs share a window. In a steep reduction, those that lie beyond it take its last byte instead.
        const int64_t window_end = interpolated(byte & ~int64_t{3}).first + last_tap;
        return mix.first < window_end ? mix : byte_mix{window_end, window_end, 0};
    }

private:
    // Clamped so that the pixel after it is still in the row.
    int64_t position(int64_t pixel) const {
        const int64_t limit = (int64_t{source_width_ - 1} << position_bits) - 1;
        return std::max<int64_t>(std::min(axis_.position(pixel), limit), 0);
    }

    byte_mix interpolated(int64_t byte) const {
        if (format_ == plane_format::plane8) {
            const int64_t sample = position(byte);
            return mix_with_next(sample >> position_bits, 1, phase_of(sample));
        }
        if (byte % 2 == 1) {
            const int64_t luma = position(byte / 2);
            return mix_with_next(2 * (luma >> position_bits) + 1, 2, phase_of(luma));
        }
        // Chroma samples lie two pixels apart, at the first pixel of each pair.
        const int64_t chroma = std::min(position(byte / 4 * 2), int64_t{source_width_ - 2} << position_bits) / 2;
        return mix_with_next(4 * (chroma >> position_bits) + byte % 4, 4, phase_of(chroma));
    }

    plane_format format_;
    int source_width_;
    int target_width_;
    scale_axis axis_;
};

void set_output(filter_entry& entry, int output, const byte_mix& mix, int64_t window) {
    const bool in_b = output / 8 % 2 == 1;
    const int at = output / 16 * vector_bytes + output % 8 * 2;
    uint8_t* taps = (in_b ? entry.taps_b : entry.taps_a) + at;
    uint8_t* weights = (in_b ? entry.weights_b : entry.weights_a) + at;
    taps[0] = static_cast<uint8_t>(mix.first - window);
    taps[1] = static_cast<uint8_t>(mix.second - window);
    weights[0] = static_cast<uint8_t>(full_weight - mix.phase);
    weights[1] = static_cast<uint8_t>(mix.phase);
}

// False when an output does not fit its window, which never happens in the wide form.
bool fill_entries(std::span<filter_entry> entries, const row_mapping& mapping, filter_form form) {
    const int window_outputs = static_cast<int>(form);
    // Windows at the end of the row are drawn back into it.
    const int64_t last_window = std::max<int64_t>(mapping.source_bytes() - vector_bytes, 0);
    int64_t byte = 0;
    int64_t window = 0;
    for (filter_entry& entry : entries) {
        for (int output = 0; output < filter_step_bytes; ++output, ++byte) {
            const byte_mix mix = mapping.at(byte);
            if (output % window_outputs == 0) {
                window = std::min(mix.first, last_window);
                entry.window_offsets[output / window_outputs] = static_cast<uint32_t>(window);
            }
            if (mix.second - window > last_tap) return false;
            set_output(entry, output, mix, window);
        }
    }
    return true;
}

}  // namespace

void filter_program::build(plane_format format, int source_width, int target_width) {
    if (format == format_ && source_width == source_width_ && target_width == target_width_) return;

    entries_.resize((row_bytes_of(format, target_width) + filter_step_bytes - 1) / filter_step_bytes);
    format_ = format;
    source_width_ = source_width;
    target_width_ = target_width;

    // Both forms give the same bytes, but the narrow one loads half as many windows.
    const row_mapping mapping(format, source_width, target_width);
    form_ = fill_entries(entries_, mapping, filter_form::narrow) ? filter_form::narrow : filter_form::wide;
    if (form_ == filter_form::wide) fill_entries(entries_, mapping, filter_form::wide);
}

void filter_program::filter_row(const uint8_t* source, uint8_t* target) const {
    std::array<uint8_t, vector_bytes> short_row{};
    if (const int64_t source_bytes = row_bytes_of(format_, source_width_); source_bytes < vector_bytes) {
        std::memcpy(short_row.data(), source, source_bytes);
        source = short_row.data();
    }

    const auto run = cpu_has_avx2() ? avx2::filter_steps : filter_steps;
    const int64_t target_bytes = row_bytes_of(format_, target_width_);
    const int64_t steps = target_bytes / filter_step_bytes;
    run(form_, entries_.data(), steps, source, target);

    if (const int64_t rest = target_bytes % filter_step_bytes; rest > 0) {
        std::array<uint8_t, filter_step_bytes> last_step{};
        run(form_, &entries_.back(), 1, source, last_step.data());
        std::memcpy(target + steps * filter_step_bytes, last_step.data(), rest);
    }
}

}  // namespace Vellumcore::ZEM
