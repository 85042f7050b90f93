// The scrambler and the validating parser, against the bytes that peers send.
#include "wire/message.h"

#include <gtest/gtest.h>

#include "core/limits.h"
#include "support/bytes.h"
#include "support/wire_bytes.h"
#include "wire/scrambler.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace zem_send;
using namespace std::string_view_literals;

// Checks the wire format from both sides: messages are built with the library's own writers or put
// together by hand, compared with known bytes or sizes, and parsed back into their fields. A
// message consists of a 12-byte message header, a header that depends on the type, and a payload.
// The two helpers here build such a message in three buffers and scramble it, so that a test can
// choose versions and types freely. The last test checks the size limits, mostly on headers alone.
std::shared_ptr<buffer> buffer_of(std::span<const uint8_t> bytes) {
    auto copy = buffer::make(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy->data);
    return copy;
}

byte_string scrambled(uint16_t version, uint16_t type, const std::shared_ptr<buffer>& header,
                      std::span<const uint8_t> payload) {
    // Both sizes are taken from the parts themselves, so a message built here always agrees with
    // its header.
    const std::shared_ptr<buffer> parts[] = {
        make_msg_header_buffer({version, type, uint32_t(header->size), uint32_t(payload.size())}), header,
        buffer_of(payload)};
    // The scrambler changes the buffers in place. The payload went in as a copy, so the caller's
    // bytes stay as they were for later comparison.
    scramble_msg(parts);
    return joined({parts[0]->bytes(), parts[1]->bytes(), parts[2]->bytes()});
}

TEST(scrambler, a_text_has_the_bytes_that_peers_expect) {
    // Worked out apart from the library, from the definition of the key stream.
    byte_string expected{0x01, 0x80, 0x02, 0x00, 0x08, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00,
                         0x00, 0x55, 0x13, 0x50, 0x7A, 0xA9, 0xFF, 0x70, 0x6A, 0xF5, 0x5A,
                         0xBD, 0xA9, 0x06, 0x66, 0xCE, 0x9C, 0xCE, 0x53, 0x81, 0xDB, 0x35};
    constexpr int64_t timecode = 0x0102030405060708;
    EXPECT_EQ(joined({make_text_frame("<zem_close/>", timecode)->bytes()}), expected);
    // The one-call writer and the separate steps must give the same 33 bytes: 12 for the message
    // header, 8 for the timecode and 13 for the text with its NUL.
    EXPECT_EQ(scrambled(1, type_text, make_text_header_buffer({timecode}), bytes_of("<zem_close/>\0"sv)), expected);

    const auto text = std::get<text_message>(parse_message(expected).value());
    EXPECT_EQ(text.version, 1);
    EXPECT_EQ(text.timecode, timecode);
    EXPECT_EQ(text.text, "<zem_close/>");
    // The payload keeps the closing NUL, 13 bytes in all, while the text above leaves it out.
    EXPECT_EQ(text.payload.size(), 13u);
}

TEST(message, video_keeps_its_fields_with_metadata_of_any_length_and_its_payload_is_not_scrambled) {
    const video_header fields{1, 1920, 1080, 60000, 1001, 1.5f, 3, 1, -7, 99};
    const auto payload = hashed_bytes(40);
    // Lengths 0 to 17 are tried, so the header ends at many different offsets within the scrambled
    // data.
    for (std::string metadata; metadata.size() < 18; metadata += 'm') {
        auto bytes = scrambled(3, type_video, make_video_header_buffer(fields, 1234, metadata), payload);
        // The 57 bytes are 48 of fields, 8 of timestamp and 1 for the NUL after the metadata. With
        // no metadata the whole message is 12 + 57 + 40 = 109 bytes.
        ASSERT_EQ(bytes.size(), 12 + 57 + metadata.size() + payload.size());
        EXPECT_EQ(joined({std::span(bytes).last(payload.size())}), payload);
        // The fields lie right behind the message header and must not be readable there, whereas
        // the payload was found unchanged.
        EXPECT_NE(joined({std::span(bytes).subspan(12, 48)}), record_bytes(fields));

        const auto video = std::get<video_message>(parse_message(bytes).value());
        EXPECT_EQ(video.version, 3);
        EXPECT_EQ(record_bytes(video.header), record_bytes(fields));
        EXPECT_EQ(video.timestamp, 1234);
        EXPECT_EQ(video.metadata, metadata);
        EXPECT_EQ(joined({video.payload}), payload);
    }
}

TEST(message, only_the_newest_versions_have_a_timestamp_and_metadata) {
    auto bytes = scrambled(2, type_audio, make_audio_header_buffer({1, 2, 3, 4, 5}, 6, "<a/>"), {});
    // The audio header has 24 bytes of fields, 8 of timestamp and 1 for the NUL, which makes 33;
    // the metadata adds 4.
    ASSERT_EQ(bytes.size(), 12u + 33 + 4);
    auto audio = std::get<audio_message>(parse_message(bytes).value());
    EXPECT_EQ(audio.timestamp, 6);
    EXPECT_EQ(audio.metadata, "<a/>");

    bytes = scrambled(1, type_audio, make_audio_header_buffer({1, 2, 3, 4, 5}), {});
    audio = std::get<audio_message>(parse_message(bytes).value());
    EXPECT_EQ(int64_t{audio.header.timecode}, 5);
    // INT64_MAX stands for a missing timestamp, and missing metadata is told apart from an empty
    // text.
    EXPECT_EQ(audio.timestamp, INT64_MAX);
    EXPECT_FALSE(audio.metadata);

    // Version 2 is enough for audio to carry these extras but not for video, which has them from
    // version 3.
    bytes = scrambled(2, type_video, make_video_header_buffer({}), {});
    const auto video = std::get<video_message>(parse_message(bytes).value());
    EXPECT_EQ(video.timestamp, INT64_MAX);
    EXPECT_FALSE(video.metadata);
}

TEST(message, a_text_without_a_nul_ends_with_its_size) {
    // The metadata ends with the header and the payload follows at once, so reading on for a NUL
    // would run into the next bytes.
    auto bytes = wire_frame(2, type_audio, joined({byte_string(32), bytes_of("meta")}), bytes_of("payload"));
    EXPECT_EQ(std::get<audio_message>(parse_message(bytes).value()).metadata, "meta");
    // An empty payload is a valid text as well, and gives an empty string.
    for (const auto text : {"abc"sv, ""sv}) {
        bytes = wire_frame(1, type_text, byte_string(8), bytes_of(text));
        EXPECT_EQ(std::get<text_message>(parse_message(bytes).value()).text, text);
    }
}

TEST(message, sizes_are_checked_to_the_byte) {
    // The first limit leaves room for the 12 bytes of the message header, the second adds one byte
    // for the NUL.
    constexpr uint32_t most = limits::message_bytes - 12, text = limits::text_bytes + 1;
    // The least header for each type and version; one byte less must be refused. In 0x8002 the top
    // bit is not part of the version, so the least size is that of version 2.
    const msg_header least_headers[] = {{1, type_video, 48, 0}, {0x8002, type_video, 48, 0}, {3, type_video, 56, 0},
                                        {1, type_audio, 24, 0}, {2, type_audio, 32, 0},      {1, type_text, 8, 0},
                                        {1, type_chunk, 14, 0}};
    for (msg_header header : least_headers) {
        EXPECT_TRUE(is_valid(header));
        --header.header_size;
        EXPECT_FALSE(is_valid(header)) << int{header.type};
    }
    const msg_header largest[] = {
        {1, type_video, 48, most - 48}, {3, type_video, 56 + text, 0}, {1, type_text, 8, text}, {1, 9, 0, most}};
    for (msg_header header : largest) {
        EXPECT_TRUE(is_valid(header));
        // The part that fills the limit grows by one byte: the payload where there is one,
        // otherwise the header, as with the version 3 video.
        header.payload_size ? ++header.payload_size : ++header.header_size;
        EXPECT_FALSE(is_valid(header)) << int{header.type};
    }
    // 48 plus this payload size is exactly 2 to the power of 32, which is 0 in 32 bits and would
    // slip under the limit if it were added that way.
    EXPECT_FALSE(is_valid({1, type_video, 48, UINT32_MAX - 47}));

    auto bytes = wire_frame(1, type_text, byte_string(8), bytes_of("abc"));
    EXPECT_FALSE(parse_message(std::span(bytes).first(bytes.size() - 1)));
    // 11 bytes are one short of a message header, so not even the sizes can be read in full.
    EXPECT_FALSE(parse_message(std::span(bytes).first(11)));
    // The writer keeps to the same limit: this text already fills the space meant for text and NUL
    // together, so no frame is made.
    EXPECT_FALSE(make_text_frame(std::string(text, 'x'), 0));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
