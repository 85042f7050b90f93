// The scanner and the transcoder: one walk over the codes, and what each of the two does with them.
#include "codec/asm/bitstream_tools.h"

#include <cstdlib>
#include <iterator>
#include <optional>

#include "codec/core/code_reader.h"

namespace Vellumcore::ZEM {
namespace {

constexpr uint64_t twelve_bits = 0xFFF;

// Digits that name no stream kind count as 4:4:4, with alpha blocks if they are odd.
KvxChroma chroma_of_digit(uint8_t digit) {
    if (digit <= 1) return KvxChroma::c420;
    return digit <= 3 || digit == 7 ? KvxChroma::c422 : KvxChroma::c444;
}

KvxAlpha alpha_of_digit(uint8_t digit) {
    return digit >= 7 && digit % 2 == 1 ? KvxAlpha::dct : KvxAlpha::none;
}

template <class Sink>
bool walk_block(KvxBitReader& reader, KvxComponent component, Sink& sink) {
    const KvxDcCode& dc = KvxDcDecodeTableOf(component)[reader.peek()];
    sink.dc_code(dc, reader.peek());
    reader.skip(dc.length);
    for (;;) {
        const uint64_t bits = reader.peek();
        if (const KvxAcGroup& group = KvxAcGroups[bits]; group.length != 0) {
            sink.short_codes(bits, group.length);
            reader.skip(group.length);
            if (group.advance >= KvxAcGroup::end_of_block) return !reader.ran_out();
        } else {
            // This also ends a walk that has left the source, since the reader then yields zeros.
            if ((bits & twelve_bits) == 0) return false;
            const KvxAcCode code = KvxLongAcCode(bits);
            sink.long_code(code, bits);
            reader.skip(code.length);
        }
    }
}

// Shows every code to `sink`. The result is the position after the last one.
template <class Sink>
std::optional<uint32_t> walk_macroblocks(std::span<const uint8_t> source, uint32_t position, uint32_t count,
                                         uint8_t digit, Sink& sink) {
    const KvxChroma chroma = chroma_of_digit(digit);
    const int blocks = KvxBlockCount(chroma, alpha_of_digit(digit));
    KvxBitReader reader(source, position);
    for (; count != 0; --count) {
        sink.macroblock();
        for (int block = 0; block < blocks; ++block) {
            if (!walk_block(reader, KvxBlockAt(chroma, block).component, sink)) return std::nullopt;
        }
    }
    return static_cast<uint32_t>(8 * source.size() - reader.bits_left());
}

struct Scanner {
    void macroblock() {}
    void dc_code(const KvxDcCode& /*code*/, uint64_t /*bits*/) {}
    void short_codes(uint64_t /*bits*/, int /*length*/) {}
    void long_code(const KvxAcCode& /*code*/, uint64_t /*bits*/) {}
};

// Writes most significant bit first, and drops what does not fit.
class BigEndianWriter {
public:
    BigEndianWriter(std::span<uint8_t> bytes, uint32_t position)
        : bytes_(bytes), first_(position / 8), next_(first_), held_(position % 8) {
        if (held_ != 0 && first_ < bytes.size()) bits_ = bytes[first_] >> (8 - held_);
    }

    // The low `length` bits of `value`, at most 32.
    void put_number(uint64_t value, unsigned length) {
        bits_ = bits_ << length | value % (uint64_t{1} << length);
        for (held_ += length; held_ >= 8; held_ -= 8, ++next_) {
            if (next_ < bytes_.size()) bytes_[next_] = static_cast<uint8_t>(bits_ >> (held_ - 8));
        }
    }

    // The first `length` of the source's `bits`, in the order in which they come.
    void put_code(uint64_t bits, unsigned length) {
        uint32_t reversed = __builtin_bswap32(static_cast<uint32_t>(bits));
        reversed = (reversed & 0x0F0F0F0F) << 4 | (reversed >> 4 & 0x0F0F0F0F);
        reversed = (reversed & 0x33333333) << 2 | (reversed >> 2 & 0x33333333);
        reversed = (reversed & 0x55555555) << 1 | (reversed >> 1 & 0x55555555);
        put_number(reversed >> (32 - length), length);
    }

    // Fills the last 64-bit word with zeros. The result is the position before those, if everything up to it fitted.
    std::optional<uint32_t> finish() {
        const uint64_t position = 8 * next_ + held_;
        while (held_ != 0 || (next_ - first_) % sizeof(uint64_t) != 0) put_number(0, 8 - held_);
        if (position > 8 * bytes_.size()) return std::nullopt;
        return static_cast<uint32_t>(position);
    }

private:
    std::span<uint8_t> bytes_;
    size_t first_;
    size_t next_;
    unsigned held_;
    uint64_t bits_ = 0;
};

// The ten pairs that have a word in KVX but none in the standard. All of their words are long ones.
bool is_added_pair(const KvxAcCode& code) {
    constexpr int first_added_level[] = {41, 19, 6, 5, 4};  // By run.
    return code.run < std::size(first_added_level) && std::abs(code.level) >= first_added_level[code.run];
}

struct Transcoder {
    const KvxTranscodeFrame& frame;
    BigEndianWriter writer{frame.destination, frame.destination_bit_position};

    void macroblock() { writer.put_number(frame.header_code, frame.header_length); }

    // The standard's difference has the other sign, which is the complement of the value bits.
    void dc_code(const KvxDcCode& code, uint64_t bits) {
        writer.put_code(bits, code.word_length);
        writer.put_number(code.value_bits(bits) ^ code.value_mask, code.length - code.word_length);
    }

    void short_codes(uint64_t bits, int length) { writer.put_code(bits, length); }

    void long_code(const KvxAcCode& code, uint64_t bits) {
        if (code.length != KvxEscapeLength && !is_added_pair(code)) return writer.put_code(bits, code.length);
        writer.put_code(KvxEscape.bits, KvxEscape.length);
        writer.put_number(code.run, KvxEscapeRunBits);
        writer.put_number(static_cast<uint16_t>(code.level), KvxEscapeLevelBits);
    }
};

}  // namespace

bool KvxScanMacroblocks(KvxScanFrame& frame) {
    Scanner scanner;
    const std::optional<uint32_t> end =
        walk_macroblocks(frame.buffer, frame.bit_position, frame.macroblock_count, frame.fourcc_digit, scanner);
    if (!end) return false;
    frame.bit_position = *end;
    frame.macroblock_count = 0;
    return true;
}

bool KvxTranscodeStream(KvxTranscodeFrame& frame) {
    if (frame.header_length > 8) return false;
    Transcoder transcoder{frame};
    const std::optional<uint32_t> source_end = walk_macroblocks(frame.source, frame.source_bit_position,
                                                                frame.macroblock_count, frame.fourcc_digit, transcoder);
    const std::optional<uint32_t> destination_end = transcoder.writer.finish();
    if (!source_end || !destination_end) return false;
    frame.source_bit_position = *source_end;
    frame.destination_bit_position = *destination_end;
    frame.macroblock_count = 0;
    return true;
}

}  // namespace Vellumcore::ZEM
