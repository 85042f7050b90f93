// Decodes the video messages of one connection, with a decoder that lasts as long as their format does.
#pragma once

#include <span>

#include "codec/front/kvx.h"
#include "zem/plugin.h"

namespace Vellumcore::ZEM::Receive {

// Whether a stream's FourCC says that the receiver should take its alpha.
bool stream_has_alpha(uint32_t fourcc);

// Streams in difference mode travel as "ZEM" and a digit, in place of "KVX" and that digit.
bool is_difference_stream(uint32_t fourcc);

// Whether the stream kind is known, the size is within the limits, and the payload is long enough for such a picture.
// Nothing is allocated for a picture that fails this.
bool is_plausible_picture(const recv_video_info& info);

struct video_destination {
    void* data = nullptr;
    uint32_t fourcc = 0;
    uint32_t stride = 0;
};

class video_decoder {
public:
    // The picture must be plausible. False when it is damaged, or the destination's layout is not one of the codec's.
    // The header of a second field is rewritten in the payload.
    bool decode_video_payload(uint16_t version, const recv_video_info& info, std::span<uint8_t> payload,
                              const video_destination& destination);

private:
    // What a decoder is made for.
    struct stream_format {
        uint16_t version = 0;
        KvxFormatHeader header;
        uint32_t fourcc = 0;
        bool progressive = false;

        bool operator==(const stream_format&) const = default;
    };

    bool prepare(const stream_format& format);

    stream_format format_;
    KvxDecoderHandle decoder_;
};

}  // namespace Vellumcore::ZEM::Receive
