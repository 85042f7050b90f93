// The headers of the stream between a sender and a receiver. A message is a frame header, a type header and a payload,
// with no gap; the records here are the bytes on the wire, least significant first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/buffer.h"

namespace Vellumcore::ZEM {
namespace zem_send {

// The message types. The first three are also the channels that they travel on.
constexpr uint16_t type_video = 0;
constexpr uint16_t type_audio = 1;
constexpr uint16_t type_text = 2;
constexpr uint16_t type_chunk = 3;
constexpr size_t channel_count = 3;

// The newest version of each type, which this library announces.
constexpr uint16_t video_version = 3;
constexpr uint16_t audio_version = 2;
constexpr uint16_t text_version = 1;
constexpr uint16_t chunk_version = 1;

constexpr uint16_t scrambled_bit = 0x8000;

// The most bytes of a longer message that one piece carries.
constexpr size_t piece_size = 32768;

// Packed, since headers lie at any address in the stream. Copy a field before handing it to something that takes a
// reference.
#pragma pack(push, 1)

struct msg_header {
    uint16_t version;  // With scrambled_bit when the header region is scrambled.
    uint16_t type;
    uint32_t header_size;
    uint32_t payload_size;

    uint64_t message_size() const { return sizeof(msg_header) + uint64_t{header_size} + payload_size; }
};

// From version 3 on, a timestamp and a metadata text follow.
struct video_header {
    uint32_t fourcc;
    int32_t width;
    int32_t height;  // Of the coded picture: a lone field gives its own height.
    int32_t rate_n;
    int32_t rate_d;
    float aspect;
    int32_t field_mode;  // 0 progressive, 1 first field, 2 second field, 3 interleaved frame.
    uint32_t stream;     // 0 preview, 1 full size.
    int64_t quality_timestamp;
    int64_t timecode;
};

// From version 2 on, a timestamp and a metadata text follow.
struct audio_header {
    uint32_t fourcc;
    int32_t samples;
    int32_t channels;
    int32_t sample_rate;
    int64_t timecode;
};

struct text_header {
    int64_t timecode;
};

// Places a piece within the message that it carries a part of, counted from that message's own frame header.
struct chunk_header {
    uint32_t offset;
    uint32_t length;
    uint32_t total;
    uint16_t channel;
};

#pragma pack(pop)

static_assert(sizeof(msg_header) == 12 && sizeof(video_header) == 48 && sizeof(audio_header) == 24 &&
              sizeof(text_header) == 8 && sizeof(chunk_header) == 14);

}  // namespace zem_send

template <class Header>
Header read_header(const uint8_t* bytes) {
    Header header;
    std::memcpy(&header, bytes, sizeof header);
    return header;
}

template <class Header>
void write_header(uint8_t* bytes, const Header& header) {
    std::memcpy(bytes, &header, sizeof header);
}

// Each of these is one allocation that holds the header and its buffer record.
std::shared_ptr<buffer> make_msg_header_buffer(const zem_send::msg_header& header);
std::shared_ptr<buffer> make_video_header_buffer(const zem_send::video_header& header);
std::shared_ptr<buffer> make_audio_header_buffer(const zem_send::audio_header& header);
std::shared_ptr<buffer> make_text_header_buffer(const zem_send::text_header& header);
std::shared_ptr<buffer> make_chunk_header_buffer(const zem_send::chunk_header& header);

// The newest forms of the video and audio headers: the fixed fields, the timestamp, the metadata text and its NUL.
std::shared_ptr<buffer> make_video_header_buffer(const zem_send::video_header& header, int64_t timestamp,
                                                 std::string_view metadata);
std::shared_ptr<buffer> make_audio_header_buffer(const zem_send::audio_header& header, int64_t timestamp,
                                                 std::string_view metadata);

// A whole text message in one buffer, scrambled and ready for the socket. Null when the text is longer than the limit,
// for which a peer would close the connection.
std::shared_ptr<buffer> make_text_frame(std::string_view text, int64_t timecode);

}  // namespace Vellumcore::ZEM
