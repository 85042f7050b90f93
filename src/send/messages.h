// Makes the sender's messages, and each receiver's own copy of them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "net/msg.h"
#include "send/frame_desc.h"
#include "send/receiver_state.h"
#include "wire/headers.h"

namespace Vellumcore::ZEM {

// The messages of one picture, by stream. Either may be null.
using coded_picture = std::array<std::shared_ptr<msg>, stream_count>;

// The makers answer null for an empty text, and for a message that is longer than a receiver would take.

// Reaches every receiver, whatever streams it has turned off.
std::shared_ptr<msg> make_protocol_text(std::string_view text, int64_t timecode = 0);
// An application's text: stream data, unless its element is one of the library's family.
std::shared_ptr<msg> make_text(std::string_view text, int64_t timecode);
// Closes the connection that sends it.
std::shared_ptr<msg> make_goodbye_msg();

std::shared_ptr<msg> make_audio_msg(const audio_frame_desc& audio, std::string_view metadata);

struct coded_stream {
    stream_index index;
    uint32_t fourcc;
    bool legacy;  // The header then has neither timestamp nor metadata.
};

std::shared_ptr<msg> make_video_msg(const video_frame_desc& picture, const coded_stream& stream,
                                    std::string_view metadata, std::shared_ptr<buffer> compressed);

// Whether the message is one that a receiver can turn off.
bool is_stream_data(const msg& message);

// These three read a video or audio message as it was made.
uint16_t version_of_msg(const msg& message);
zem_send::video_header video_header_of(const msg& message);
const buffer& payload_of(const msg& message);

// The message as it goes to one receiver. A video or audio message gets scrambled headers of its own, in a version that
// the receiver knows. The payload is shared.
std::shared_ptr<msg> copy_for_receiver(const std::shared_ptr<msg>& message, const receiver_state& receiver);

}  // namespace Vellumcore::ZEM
