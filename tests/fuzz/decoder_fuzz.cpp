// Any bytes, as any kind and size of stream, through each of the decoder's entry points and both bitstream tools.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "codec/asm/bitstream_tools.h"
#include "codec/front/kvx.h"
#include "core/byte_order.h"
#include "core/cpu.h"
#include "support/places.h"

namespace Vellumcore::ZEM::test {
namespace {

using bytes = std::vector<uint8_t>;

KvxFormatHeader any_format(FuzzedDataProvider& input) {
    const KvxColorSpaceTraits traits = input.PickValueInArray(KvxColorSpaces);
    // After two characters the name of a colour space holds a fourcc, which becomes the
    // compression. Names with an R there are RGB, whose compression is 0.
    const bool rgb = traits.name[2] == 'R';
    return {.width = input.ConsumeIntegralInRange(0, 50),
            .height = input.ConsumeIntegralInRange(0, 170),
            .bit_count = static_cast<uint16_t>(8 * traits.bytes_per_pixel),
            .compression = rgb ? 0 : load_le<uint32_t>(traits.name + 2),
            .tag = input.ConsumeBool() ? KvxDifferenceModeTag : 0};
}

// Counts that fit are too rare by chance, so most frames get them from here.
bytes any_frame(FuzzedDataProvider& input) {
    const int fields = input.ConsumeIntegralInRange(0, 2);
    if (fields == 0) return input.ConsumeBytes<uint8_t>(input.ConsumeIntegral<uint8_t>());
    bytes frame = {input.ConsumeIntegral<uint8_t>(), 0, 0, 0};
    for (int slice = 0; slice < 4 * fields; ++slice) {
        // Written before slice 0 and again before slice 4, the count ends up as the place where
        // the last field begins: 4 with one field, and with two the size of the head and the whole
        // first field.
        if (slice % 4 == 0) KvxWriteByteCount(&frame[1], frame.size());
        const bytes bits = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(0, 255));
        const size_t start = frame.size();
        frame.resize(start + KvxSliceCountBytes);
        // The count of a slice includes its own bytes. The place is kept as an index, since resize
        // may move the buffer.
        KvxWriteByteCount(&frame[start], KvxSliceCountBytes + bits.size());
        frame.insert(frame.end(), bits.begin(), bits.end());
    }
    // The copy has no room to spare from growing, so a read past the last byte leaves the
    // allocation, where a sanitizer can notice it.
    return {frame.begin(), frame.end()};
}

// Each buffer has exactly the size that the call may touch.
void decode_any_frame(FuzzedDataProvider& input, KvxContext* decoder, const KvxFormatHeader& format, bool progressive) {
    const int entry = input.ConsumeIntegralInRange(0, 3);
    const KvxColorSpace output = KvxColorSpaceFromHeader(format);
    // A field of interlaced video has half the lines: with height 170, entries 0 to 2 get buffers
    // for 85. Entry 3 and progressive video take all 170.
    const int lines = progressive || entry == 3 ? format.height : format.height / 2;
    const int stride = format.width * KvxTraitsOf(output).bytes_per_pixel;
    const int second_stride = format.width * KvxTraitsOf(output).second_bytes_per_pixel;
    bytes first(stride * lines), second(second_stride * KvxSecondPlaneLines(output, lines));
    const KvxTargetPicture picture = {{first.data(), stride}, {second.data(), second_stride}};
    const bytes frame = any_frame(input);
    if (entry < 2) KvxDecompressField(decoder, picture, frame, entry);
    if (entry == 2) KvxDecompressFirstField(decoder, picture, frame);
    if (entry == 3) KvxDecompressFrame(decoder, picture, frame);
}

void fuzz_decoder(FuzzedDataProvider& input, uint8_t digit) {
    set_cpu_cap(input.PickValueInArray({cpu_level::ssse3, cpu_level::avx, cpu_level::avx2}));
    const KvxFormatHeader format = any_format(input);
    const bool progressive = input.ConsumeBool();
    const auto create = progressive ? KvxDecoderCreateProgressive : KvxDecoderCreateInterlaced;
    // The digit is added to the top byte, which holds the last character, so 3 turns KVX0 into
    // KVX3.
    const KvxDecoderHandle decoder(create(format, make_fourcc("KVX0") + (digit << 24)));
    // There may be no decoder for the format. Up to three frames go through the same one, so state
    // left by a frame meets the next.
    for (int i = 0; decoder && i < 3 && input.remaining_bytes() != 0; ++i) {
        decode_any_frame(input, decoder.get(), format, progressive);
    }
}

// The two tools must also agree on where the macroblocks end.
void fuzz_tools(FuzzedDataProvider& input, uint8_t digit) {
    bytes destination(input.ConsumeIntegral<uint8_t>());
    KvxTranscodeFrame transcode{.source = {},
                                .source_bit_position = input.ConsumeIntegral<uint8_t>(),
                                .fourcc_digit = digit,
                                .destination = destination,
                                .destination_bit_position = input.ConsumeIntegral<uint8_t>(),
                                .header_code = input.ConsumeIntegral<uint8_t>(),
                                .header_length = input.ConsumeIntegralInRange<uint8_t>(0, 9),
                                .macroblock_count = input.ConsumeIntegral<uint8_t>()};
    // This takes all the input that is left, so it has to come after the other fields have their
    // values.
    const bytes source = input.ConsumeRemainingBytes<uint8_t>();
    transcode.source = source;
    // Made before the transcoder runs, because that moves source_bit_position, and both must start
    // from the same bit.
    KvxScanFrame scan{source, transcode.source_bit_position, static_cast<uint16_t>(transcode.macroblock_count), digit};
    const bool scanned = KvxScanMacroblocks(scan);
    // Only a success of the transcoder is checked. It may fail where the scan succeeds, as it also
    // has a destination of at most 255 bytes to fill.
    if (KvxTranscodeStream(transcode) && (!scanned || scan.bit_position != transcode.source_bit_position)) std::abort();
}

// Dumps go into the current directory. Clearing it now and then lets them be written for all kinds of picture.
void fuzz(FuzzedDataProvider& input) {
    static const temporary_folder dumps;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dumps.path());
    if (input.remaining_bytes() % 64 == 0) std::filesystem::remove("KVX_Crash_Output");
    // Of the eight values drawn next, 0 leads to the tools and the other seven to the decoder.
    const auto digit = input.ConsumeIntegralInRange<uint8_t>(0, 9);
    (input.ConsumeIntegralInRange(0, 7) == 0 ? fuzz_tools : fuzz_decoder)(input, digit);
    std::filesystem::current_path(before);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    Vellumcore::ZEM::test::fuzz(input);
    // A failure shows as an abort or a sanitizer's report, so the result is 0 for every input.
    return 0;
}
