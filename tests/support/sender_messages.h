// What a sender sends, made without one, so that a test can choose every field.
#pragma once

#include <string_view>

#include "codec/front/kvx.h"
#include "support/test_card.h"
#include "support/wire_bytes.h"

namespace Vellumcore::ZEM::test {

struct scripted_video {
    zem_send::video_header header{};
    byte_string payload{};
    uint16_t version = zem_send::video_version;
    int64_t timestamp = 0;
    std::string_view metadata{};

    byte_string bytes() const;
};

// Codes UYVY or UYVA cards as one stream. A FourCC that begins with "ZEM" codes differences.
class card_encoder {
public:
    card_encoder(const test_card& card, uint32_t stream_fourcc);

    scripted_video code(const test_card& card, int64_t timecode = 0);

private:
    uint32_t stream_fourcc_;
    KvxColorSpace color_space_;
    KvxEncoderHandle encoder_;
};

// One card, as the stream kind that a sender would choose.
scripted_video coded_card(const test_card& card, int64_t timecode = 0);

// Version 1, without timestamp and metadata.
byte_string audio_bytes(const zem_send::audio_header& header, std::span<const uint8_t> payload);

// One silent sample.
byte_string audio_bytes(int64_t timecode);

byte_string text_bytes(std::string_view text, int64_t timecode = 0);

}  // namespace Vellumcore::ZEM::test
