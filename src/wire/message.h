// The one validating parser of incoming messages. It checks the framing; what the fields mean is for their users to
// check.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "wire/headers.h"

namespace Vellumcore::ZEM {

// The timestamp of a message whose version has none.
constexpr int64_t no_timestamp = std::numeric_limits<int64_t>::max();

template <class Header>
struct media_message {
    uint16_t version;
    Header header;
    int64_t timestamp;
    std::optional<std::string_view> metadata;  // None in older versions. No NUL need follow it.
    std::span<uint8_t> payload;
};

using video_message = media_message<zem_send::video_header>;
using audio_message = media_message<zem_send::audio_header>;

struct text_message {
    uint16_t version;
    int64_t timecode;
    std::string_view text;  // The payload up to its first NUL, or all of it. No NUL need follow it.
    std::span<uint8_t> payload;
};

using parsed_message = std::variant<video_message, audio_message, text_message>;

// Whether the sizes are within the limits, and the type header is long enough for its type and version.
bool is_valid(const zem_send::msg_header& header);

// Unscrambles one whole message in place and answers a view of it. Empty when it is not video, audio or text, when its
// frame header is not valid, or when its sizes are not exactly those of the bytes that came with it.
std::optional<parsed_message> parse_message(std::span<uint8_t> bytes);

}  // namespace Vellumcore::ZEM
