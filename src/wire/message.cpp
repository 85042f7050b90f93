// Checks the sizes of incoming messages and takes them apart.
#include "wire/message.h"

#include "core/limits.h"
#include "wire/scrambler.h"

namespace Vellumcore::ZEM {
namespace {

using zem_send::msg_header;

// Versions must be compared without the flag: a scrambled version 2 arrives as 0x8002, which would
// pass for one of at least 3.
uint16_t version_of(const msg_header& header) {
    return static_cast<uint16_t>(header.version & ~zem_send::scrambled_bit);
}

// The thresholds are the announced versions themselves, so raising one of them also changes which
// incoming messages are read as having a timestamp.
bool has_timestamp(const msg_header& header) {
    return (header.type == zem_send::type_video && version_of(header) >= zem_send::video_version) ||
           (header.type == zem_send::type_audio && version_of(header) >= zem_send::audio_version);
}

// The size of the type header without its metadata text.
size_t least_header_size(const msg_header& header) {
    // For video this gives 48 bytes in version 2 and 56 in version 3.
    const size_t timestamp = has_timestamp(header) ? sizeof(int64_t) : 0;
    switch (header.type) {
        case zem_send::type_video: return sizeof(zem_send::video_header) + timestamp;
        case zem_send::type_audio: return sizeof(zem_send::audio_header) + timestamp;
        case zem_send::type_text: return sizeof(zem_send::text_header);
        case zem_send::type_chunk: return sizeof(zem_send::chunk_header);
        default: return 0;
    }
}

std::string_view text_in(std::span<const uint8_t> bytes) {
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Without a NUL, find answers npos and substr keeps the whole text.
    return all.substr(0, all.find('\0'));
}

template <class Header>
media_message<Header> parse_media(const msg_header& frame, std::span<uint8_t> header, std::span<uint8_t> payload) {
    // The frame must have passed is_valid, or these reads could run past the header. Payload and
    // metadata are views into the caller's bytes.
    media_message<Header> message{version_of(frame), read_header<Header>(header.data()), no_timestamp, {}, payload};
    if (has_timestamp(frame)) {
        message.timestamp = read_header<int64_t>(header.data() + sizeof(Header));
        message.metadata = text_in(header.subspan(least_header_size(frame)));
    }
    return message;
}

}  // namespace

bool is_valid(const msg_header& header) {
    if (header.message_size() > limits::message_bytes) return false;
    // Unknown types pass on their total size alone, so that a stream reader can skip them and stay
    // in step.
    if (header.type > zem_send::type_chunk) return true;
    constexpr size_t longest_text = limits::text_bytes + 1;  // With its NUL.
    const size_t least = least_header_size(header);
    // The first comparison guards the subtraction, which is unsigned and would wrap. A version 3
    // video header of 60 bytes leaves 60 - 56 = 4 for the text and its NUL.
    return header.header_size >= least && header.header_size - least <= longest_text &&
           (header.type != zem_send::type_text || header.payload_size <= longest_text);
}

std::optional<parsed_message> parse_message(std::span<uint8_t> bytes) {
    if (bytes.size() < sizeof(msg_header)) return std::nullopt;
    const auto frame = read_header<msg_header>(bytes.data());
    // Because the sizes match exactly, the two spans below lie within the bytes and meet without a
    // gap.
    if (!is_valid(frame) || frame.message_size() != bytes.size()) return std::nullopt;

    const auto header = bytes.subspan(sizeof frame, frame.header_size);
    const auto payload = bytes.last(frame.payload_size);
    if (frame.version & zem_send::scrambled_bit) {
        scrambler_state state(frame);
        // For a text this runs on beyond the header span into the payload that follows it. The
        // flag in the bytes stays set, so parsing the same bytes again would garble them.
        unscramble_frame(state, header.data(), scrambled_size(frame));
    }
    switch (frame.type) {
        case zem_send::type_video: return parse_media<zem_send::video_header>(frame, header, payload);
        case zem_send::type_audio: return parse_media<zem_send::audio_header>(frame, header, payload);
        case zem_send::type_text:
            return text_message{version_of(frame), read_header<zem_send::text_header>(header.data()).timecode,
                                text_in(payload), payload};
        default: return std::nullopt;
    }
}

}  // namespace Vellumcore::ZEM
