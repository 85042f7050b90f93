// The framing of a compressed frame: a header, then four slices for each field.
//
//     frame: quality byte, 24-bit offset of field 1, slices of field 0, slices of field 1 if there is one
//     slice: 24-bit byte count that includes itself, macroblock bits, zero bits up to a whole byte
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vellumcore::ZEM {

inline constexpr size_t KvxFrameHeaderBytes = 4;
inline constexpr size_t KvxSliceCountBytes = 3;
inline constexpr size_t KvxFrameTrailerBytes = 4;  // Zeros that are sent after a frame; they mean nothing.
inline constexpr size_t KvxMaxByteCount = 0xFFFFFF;

// A difference frame carries its quality less this.
inline constexpr int KvxDifferenceQualityOffset = 50;

inline uint32_t KvxReadByteCount(const uint8_t* at) {
    return static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16);
}

inline void KvxWriteByteCount(uint8_t* at, size_t count) {
    for (size_t i = 0; i < KvxSliceCountBytes; ++i) at[i] = static_cast<uint8_t>(count >> 8 * i);
}

struct KvxFrameHeader {
    int quality;
    bool difference;
    // Counted from the frame's first byte. It is 4 for a progressive frame and for a second field on its own; a first
    // field on its own has its size here.
    size_t field_offset;

    static KvxFrameHeader read(const uint8_t* frame) {
        const bool difference = frame[0] < KvxDifferenceQualityOffset;
        return {frame[0] + (difference ? KvxDifferenceQualityOffset : 0), difference, KvxReadByteCount(frame + 1)};
    }

    void write(uint8_t* frame) const {
        frame[0] = static_cast<uint8_t>(quality - (difference ? KvxDifferenceQualityOffset : 0));
        KvxWriteByteCount(frame + 1, field_offset);
    }
};

}  // namespace Vellumcore::ZEM
