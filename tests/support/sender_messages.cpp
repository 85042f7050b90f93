// A sender's messages, made by hand.

#include "support/sender_messages.h"

#include "support/bytes.h"

namespace Vellumcore::ZEM::test {

byte_string scripted_video::bytes() const {
    const byte_string newer = joined({record_bytes(timestamp), bytes_of(metadata), byte_string{0}});
    return wire_frame(version, zem_send::type_video,
                      joined({record_bytes(header), version >= 3 ? newer : byte_string{}}), payload);
}

card_encoder::card_encoder(const test_card& card, uint32_t stream_fourcc) : stream_fourcc_(stream_fourcc) {
    const bool differences = (stream_fourcc & 0xFF) == 'Z';
    const KvxFormatHeader format{.width = card.width,
                                 .height = card.height,
                                 .bit_count = 16,
                                 .compression = card.fourcc,
                                 .tag = differences ? KvxDifferenceModeTag : 0};
    const bool progressive = card.frame_format == ZEMlib_frame_format_progressive;
    const auto create = progressive ? KvxEncoderCreateProgressive : KvxEncoderCreateInterlaced;
    color_space_ = KvxColorSpaceFromHeader(format);
    encoder_.reset(create(format, make_fourcc("KVX\0") | (stream_fourcc & 0xFF000000), 98));
}

scripted_video card_encoder::code(const test_card& card, int64_t timecode) {
    const int32_t field_mode = (card.frame_format + 3) % 4;
    const byte_string pixels = card.pixels();
    const auto picture = KvxSourcePicture::contiguous(color_space_, pixels.data(), card.row_bytes(), card.rows());
    byte_string out(KvxMaxFrameBytes(encoder_.get()));
    out.resize(field_mode == 0   ? KvxCompressProgressive(encoder_.get(), out, picture)
               : field_mode == 3 ? KvxCompressInterlaced(encoder_.get(), out, picture)
                                 : KvxCompressField(encoder_.get(), out, picture, field_mode - 1));
    return {{stream_fourcc_, card.width, card.rows(), 25, 1, 1.5F, field_mode, 1, 0, timecode}, out};
}

scripted_video coded_card(const test_card& card, int64_t timecode) {
    const uint32_t kind = card.fourcc == ZEMlib_fourcc_UYVA ? make_fourcc("KVX7") : make_fourcc("KVX2");
    return card_encoder(card, kind).code(card, timecode);
}

byte_string audio_bytes(const zem_send::audio_header& header, std::span<const uint8_t> payload) {
    return wire_frame(1, zem_send::type_audio, record_bytes(header), payload);
}

byte_string audio_bytes(int64_t timecode) {
    return audio_bytes({make_fourcc("sowt"), 1, 1, 48000, timecode}, byte_string(2));
}

byte_string text_bytes(std::string_view text, int64_t timecode) {
    return joined({make_text_frame(text, timecode)->bytes()});
}

}  // namespace Vellumcore::ZEM::test
