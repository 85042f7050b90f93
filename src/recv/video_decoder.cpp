// From a video message to the codec's calls.
#include "recv/video_decoder.h"

#include <algorithm>
#include <array>

#include "codec/core/stream_kind.h"
#include "core/fourcc.h"
#include "core/limits.h"
#include "recv/field_mode.h"

namespace Vellumcore::ZEM::Receive {
namespace {

// Covers the fourth character of a FourCC, which sits in the top byte.
constexpr uint32_t digit_mask = 0xFF000000;

uint32_t codec_fourcc(uint32_t fourcc) {
    // "ZEM7" becomes "KVX7": the three letters are replaced and the digit is kept. Other codes
    // pass unchanged.
    return is_difference_stream(fourcc) ? make_fourcc("KVX\0") | (fourcc & digit_mask) : fourcc;
}

struct output_format {
    uint32_t fourcc;
    uint16_t bit_count;
    uint32_t compression;
};

constexpr std::array<output_format, 7> output_formats{{
    {make_fourcc("UYVY"), 16, make_fourcc("UYVY")},
    {make_fourcc("UYVA"), 32, make_fourcc("UYVA")},
    {make_fourcc("YUY2"), 16, make_fourcc("YUY2")},
    {make_fourcc("VYUY"), 16, make_fourcc("YUY2")},
    {make_fourcc("AYUV"), 32, make_fourcc("AYUV")},
    {make_fourcc("BGRA"), 32, 0},
    {make_fourcc("RGB "), 24, 0},
}};

KvxTargetPicture target_picture(const recv_video_info& info, const KvxFormatHeader& header,
                                const video_destination& destination) {
    const int64_t stride = destination.stride;
    auto picture = KvxTargetPicture::contiguous(KvxColorSpaceFromHeader(header),
                                                static_cast<uint8_t*>(destination.data), stride, info.height);
    // A second field that is woven into a frame starts one row into each plane, and a row of alpha is the shorter.
    const bool is_woven = info.frame_format == second_field && stride >= 4 * int64_t{info.width};
    // The destination of a woven second field begins one UYVY row of 2 * width bytes into the
    // frame, but its alpha should begin only one alpha row of width bytes into that plane. The
    // surplus of width bytes is taken back here: at width 1920 the stride is 7680, and 7680 / 4 =
    // 1920.
    if (is_woven && picture.second.data) picture.second.data -= stride / 4;
    return picture;
}

}  // namespace

bool stream_has_alpha(uint32_t fourcc) {
    constexpr std::array with_alpha{make_fourcc("KVX7"), make_fourcc("kvx7"), make_fourcc("ZEM7"),
                                    make_fourcc("KVX3"), make_fourcc("kvx3"), make_fourcc("ZEM3")};
    // The match is exact, so both letter cases of "KVX" need their own entries.
    return std::ranges::count(with_alpha, fourcc) > 0;
}

bool is_difference_stream(uint32_t fourcc) {
    // The fourth character is masked out and may be anything.
    return (fourcc & ~digit_mask) == make_fourcc("ZEM\0");
}

bool is_plausible_picture(const recv_video_info& info) {
    // A macroblock has at least six blocks, and a block at least a DC code and an end code, of six bits together.
    constexpr int64_t least_macroblock_bytes = 4;
    constexpr int macroblock_side = 16;
    // Six blocks of six bits make 36 bits, or 4 whole bytes. Partial macroblocks are not counted,
    // so the bound errs on the low side: 1920 x 1080 gives 120 * 67 = 8040 macroblocks and at
    // least 32160 bytes after the header.
    const int64_t macroblocks = int64_t{info.width / macroblock_side} * (info.height / macroblock_side);
    return KvxParseFourcc(codec_fourcc(info.fourcc)) && limits::picture_fits(info.width, frame_height(info)) &&
           info.payload_size >= KvxFrameHeaderBytes + least_macroblock_bytes * macroblocks;
}

bool video_decoder::prepare(const stream_format& format) {
    // A creation that failed leaves `decoder_` null, so the next picture tries again even though
    // its format equals the stored one.
    if (decoder_ && format == format_) return true;
    // The old decoder goes before the new one is made, so the two never take up memory together.
    decoder_.reset();
    const auto create = format.progressive ? KvxDecoderCreateProgressive : KvxDecoderCreateInterlaced;
    decoder_.reset(create(format.header, format.fourcc));
    format_ = format;
    return decoder_ != nullptr;
}

bool video_decoder::decode_video_payload(uint16_t version, const recv_video_info& info, std::span<uint8_t> payload,
                                         const video_destination& destination) {
    const auto output = std::ranges::find(output_formats, destination.fourcc, &output_format::fourcc);
    // `output` is dereferenced below, so an unlisted layout has to end here.
    if (output == output_formats.end() || destination.stride == 0) return false;

    // The oldest senders code even progressive pictures as two fields.
    const stream_format format{.version = version,
                               .header = {.width = info.width,
                                          .height = static_cast<int32_t>(frame_height(info)),
                                          .bit_count = output->bit_count,
                                          .compression = output->compression,
                                          .tag = is_difference_stream(info.fourcc) ? KvxDifferenceModeTag : 0},
                               .fourcc = codec_fourcc(info.fourcc),
                               .progressive = version > 1 && info.frame_format == progressive};
    // The format holds the height of the whole frame and does not say which field this is, so the
    // two fields of a pair share one decoder.
    if (!prepare(format)) return false;

    const KvxTargetPicture picture = target_picture(info, format.header, destination);
    // The codec's calls return 0 for success. The order of the tests matters: whole pictures are
    // dealt with first, so that only lone fields reach the lines below.
    if (format.progressive) return KvxDecompressFirstField(decoder_.get(), picture, payload) == 0;
    if (!is_lone_field(info.frame_format)) return KvxDecompressFrame(decoder_.get(), picture, payload) == 0;
    if (info.frame_format == first_field) return KvxDecompressField(decoder_.get(), picture, payload, 0) == 0;

    // Whatever its header says, a second field on its own starts right after that header.
    KvxWriteByteCount(&payload[1], KvxFrameHeaderBytes);
    return KvxDecompressField(decoder_.get(), picture, payload, 1) == 0;
}

}  // namespace Vellumcore::ZEM::Receive
