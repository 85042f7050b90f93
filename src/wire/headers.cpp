// Builds the buffers that outgoing messages are made of.
#include "wire/headers.h"

#include "core/limits.h"
#include "wire/scrambler.h"

namespace Vellumcore::ZEM {
namespace {

// A header, a time and a text with its NUL: the shape of the newest type headers, and of a whole text message too.
template <class Header>
std::shared_ptr<buffer> make_with_text(const Header& header, int64_t time, std::string_view text) {
    // A video header with 3 bytes of metadata puts the text at 48 + 8 = 56 and takes 56 + 3 + 1 =
    // 60 bytes.
    constexpr size_t text_offset = sizeof header + sizeof time;
    auto result = buffer::make(text_offset + text.size() + 1);
    write_header(result->data, header);
    write_header(result->data + sizeof header, time);
    // The copy adds no NUL, so the last byte is set separately. An empty text still yields that
    // one byte.
    text.copy(reinterpret_cast<char*>(result->data + text_offset), text.size());
    result->data[result->size - 1] = 0;
    return result;
}

}  // namespace

std::shared_ptr<buffer> make_msg_header_buffer(const zem_send::msg_header& header) {
    return type_buffer<zem_send::msg_header>::make(header);
}

std::shared_ptr<buffer> make_video_header_buffer(const zem_send::video_header& header) {
    return type_buffer<zem_send::video_header>::make(header);
}

std::shared_ptr<buffer> make_audio_header_buffer(const zem_send::audio_header& header) {
    return type_buffer<zem_send::audio_header>::make(header);
}

std::shared_ptr<buffer> make_text_header_buffer(const zem_send::text_header& header) {
    return type_buffer<zem_send::text_header>::make(header);
}

std::shared_ptr<buffer> make_chunk_header_buffer(const zem_send::chunk_header& header) {
    return type_buffer<zem_send::chunk_header>::make(header);
}

// This holds the type header alone. The header_size in the message's frame header has to count the
// timestamp, the text and the NUL as well.
std::shared_ptr<buffer> make_video_header_buffer(const zem_send::video_header& header, int64_t timestamp,
                                                 std::string_view metadata) {
    return make_with_text(header, timestamp, metadata);
}

std::shared_ptr<buffer> make_audio_header_buffer(const zem_send::audio_header& header, int64_t timestamp,
                                                 std::string_view metadata) {
    return make_with_text(header, timestamp, metadata);
}

std::shared_ptr<buffer> make_text_frame(std::string_view text, int64_t timecode) {
    if (text.size() > limits::text_bytes) return nullptr;
    // The text counts as payload here, not as metadata: "abc" gives a header_size of 8 and a
    // payload_size of 4.
    const zem_send::msg_header header{zem_send::text_version | zem_send::scrambled_bit, zem_send::type_text,
                                      sizeof(zem_send::text_header), static_cast<uint32_t>(text.size() + 1)};
    // A text_header is nothing but the timecode, so the helper's header and time slots hold the
    // frame header and the type header.
    auto frame = make_with_text(header, timecode, text);
    scrambler_state state(header);
    // The frame header stays plain, because the receiver derives the key from its sizes. For "abc"
    // the 8 + 4 = 12 bytes behind it are scrambled.
    scramble_frame(state, frame->data + sizeof header, scrambled_size(header));
    return frame;
}

}  // namespace Vellumcore::ZEM
