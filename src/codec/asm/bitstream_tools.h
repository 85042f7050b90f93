// Two tools that go over coded macroblocks without decoding them. Neither knows a lossless alpha plane: with one, they
// stop at its first bit after a single macroblock.
//
// Both return false, and leave the frame as it was, when the source ends too soon or holds twelve zeros where an AC
// code should start.
#pragma once

#include <cstdint>
#include <span>

namespace Vellumcore::ZEM {

struct KvxScanFrame {
    std::span<const uint8_t> buffer;
    uint32_t bit_position = 0;
    uint16_t macroblock_count = 0;
    uint8_t fourcc_digit = 0;  // The last character of the stream's FourCC, as a number.
};

// Moves the position past the macroblocks, and leaves their count at 0.
bool KvxScanMacroblocks(KvxScanFrame& frame);

struct KvxTranscodeFrame {
    std::span<const uint8_t> source;
    uint32_t source_bit_position = 0;
    uint8_t fourcc_digit = 0;
    std::span<uint8_t> destination;
    uint32_t destination_bit_position = 0;  // Most significant bit first. The bits before it are kept.
    uint8_t header_code = 0;                // Its low `header_length` bits are written before each macroblock.
    uint8_t header_length = 0;              // 0 to 8.
    uint32_t macroblock_count = 0;
};

// Rewrites the macroblocks as the intra coefficient data of ISO/IEC 13818-2, with intra_vlc_format 1. Moves both
// positions on and leaves the count at 0. Zeros follow the last bit, up to a multiple of eight bytes from the first
// byte written or to the destination's end. Also false for a destination that is too small, or a header too long.
bool KvxTranscodeStream(KvxTranscodeFrame& frame);

}  // namespace Vellumcore::ZEM
