// A video or audio message is three buffers: the frame header, the type header and the payload. A text is one.
#include "send/messages.h"

#include <cstring>
#include <new>
#include <utility>

#include "core/fourcc.h"
#include "core/limits.h"
#include "send/audio_payload.h"
#include "send/control_texts.h"
#include "wire/scrambler.h"

namespace Vellumcore::ZEM {
namespace {

using zem_send::msg_header;

// These places index a media message's buffers in the order that with_media fills them, so change
// both together. A text has only the first place.
enum buffer_place { frame_header_place, type_header_place, payload_place };

// The last versions whose headers end before the timestamp.
constexpr uint16_t short_video_version = 2;
constexpr uint16_t short_audio_version = 1;

// Becomes two flags in the message's context. A goodbye sets one, stream data sets the other, and
// a protocol text leaves both clear.
enum class purpose { stream_data, protocol, goodbye };

// Sets up the type, the duration and the context but no buffers, which the callers add. The value
// is the stream index for video, and 1 for audio and text.
std::shared_ptr<msg> make_empty_msg(uint16_t type, uint32_t value, float duration, purpose use) {
    auto message = msg::make(type, duration);
    message->ctx = msg_context::make(type, value, duration, use == purpose::goodbye, use == purpose::stream_data);
    // Without a context is_stream_data would count even a protocol text as stream data, so a
    // failed allocation must not pass unnoticed.
    if (!message->ctx) throw std::bad_alloc();
    return message;
}

// Answers null for an empty text and also when make_text_frame gives no frame, so callers have to
// check the result.
std::shared_ptr<msg> make_text_msg(std::string_view text, int64_t timecode, purpose use) {
    auto frame = text.empty() ? nullptr : make_text_frame(text, timecode);
    if (!frame) return nullptr;
    auto message = make_empty_msg(zem_send::type_text, 1, 0, use);
    message->buffers = {std::move(frame)};
    return message;
}

// Adds the three buffers to a message from make_empty_msg, or answers null and drops the message
// when it would be too long.
std::shared_ptr<msg> with_media(std::shared_ptr<msg> message, uint16_t version, std::shared_ptr<buffer> header,
                                std::shared_ptr<buffer> payload) {
    // The limit covers all three buffers together, and a message of exactly that size still
    // passes.
    if (sizeof(msg_header) + header->size + payload->size > limits::message_bytes) return nullptr;
    // Reads both sizes before the moves below, which leave the two pointers empty.
    const msg_header frame{version, static_cast<uint16_t>(message->channel), static_cast<uint32_t>(header->size),
                           static_cast<uint32_t>(payload->size)};
    message->buffers = {make_msg_header_buffer(frame), std::move(header), std::move(payload)};
    return message;
}

}  // namespace

std::shared_ptr<msg> make_protocol_text(std::string_view text, int64_t timecode) {
    return make_text_msg(text, timecode, purpose::protocol);
}

// Looks only at the first five characters and minds their case: "<zem_x/>" becomes a protocol
// text, while the same element after a space is stream data.
std::shared_ptr<msg> make_text(std::string_view text, int64_t timecode) {
    return make_text_msg(text, timecode, text.starts_with("<zem_") ? purpose::protocol : purpose::stream_data);
}

std::shared_ptr<msg> make_goodbye_msg() {
    return make_text_msg(goodbye_text, 0, purpose::goodbye);
}

// Converts the samples into a payload of the size that audio_payload works out, then puts the
// headers in front. The samples are written to new memory, so the message does not depend on the
// caller's.
std::shared_ptr<msg> make_audio_msg(const audio_frame_desc& audio, std::string_view metadata) {
    const audio_payload samples(audio);
    auto payload = buffer::make(samples.size());
    samples.write(payload->data);

    // In seconds: 1600 samples at 48000 a second last about 0.033. The sample rate must not be
    // zero.
    const float duration = static_cast<float>(audio.samples) / static_cast<float>(audio.sample_rate);
    const zem_send::audio_header header{make_fourcc("fowt"), audio.samples, audio.channels, audio.sample_rate,
                                        audio.timecode};
    return with_media(make_empty_msg(zem_send::type_audio, 1, duration, purpose::stream_data), zem_send::audio_version,
                      make_audio_header_buffer(header, audio.timestamp, metadata), std::move(payload));
}

// Takes over the compressed bytes as the payload without copying them. The result is common to all
// receivers, and copy_for_receiver fits it to each one.
std::shared_ptr<msg> make_video_msg(const video_frame_desc& picture, const coded_stream& stream,
                                    std::string_view metadata, std::shared_ptr<buffer> compressed) {
    // The rate is a fraction, so the time is its inverse: 30000/1001 gives about 0.0334 seconds,
    // and a single field gets half of that, about 0.0167.
    const float frame_time = static_cast<float>(picture.rate_d) / static_cast<float>(picture.rate_n);
    // The stream and the quality timestamp hold only until copy_for_receiver writes the receiver's
    // own values over them.
    const zem_send::video_header header{.fourcc = stream.fourcc,
                                        .width = picture.width,
                                        .height = picture.height,
                                        .rate_n = picture.rate_n,
                                        .rate_d = picture.rate_d,
                                        .aspect = picture.aspect,
                                        .field_mode = static_cast<int32_t>(picture.field_mode),
                                        .stream = stream.index,
                                        .quality_timestamp = 0,
                                        .timecode = picture.timecode};
    const float duration = picture.is_field() ? frame_time / 2 : frame_time;
    auto message = make_empty_msg(zem_send::type_video, stream.index, duration, purpose::stream_data);
    // The short form leaves out the timestamp and the metadata, and its lower version number tells
    // the reader so.
    if (stream.legacy) {
        return with_media(std::move(message), legacy_video_version, make_video_header_buffer(header),
                          std::move(compressed));
    }
    return with_media(std::move(message), zem_send::video_version,
                      make_video_header_buffer(header, picture.timestamp, metadata), std::move(compressed));
}

// A message without a context counts as stream data, so a receiver can turn it off.
bool is_stream_data(const msg& message) {
    const auto* context = message.ctx_as<msg_context>();
    return context == nullptr || context->stream_data;
}

// Needs the message as its maker left it. In a result of copy_for_receiver the headers are
// scrambled and would read as nonsense.
uint16_t version_of_msg(const msg& message) {
    return read_header<msg_header>(message.buffers[frame_header_place]->data).version;
}

// Returns a copy of the fields, so changing them leaves the message alone. The message must be
// video, as the type is not checked here.
zem_send::video_header video_header_of(const msg& message) {
    return read_header<zem_send::video_header>(message.buffers[type_header_place]->data);
}

// The reference is good only while the message keeps its payload buffer.
const buffer& payload_of(const msg& message) {
    return *message.buffers[payload_place];
}

// Builds new headers for one receiver and leaves the original as it was, because the copies for
// other receivers are read from it.
std::shared_ptr<msg> copy_for_receiver(const std::shared_ptr<msg>& message, const receiver_state& receiver) {
    // A text has one buffer, so the type header read further down would not exist. The very same
    // message goes to everyone.
    if (message->channel == zem_send::type_text) return message;

    const bool is_video = message->channel == zem_send::type_video;
    auto frame = read_header<msg_header>(message->buffers[frame_header_place]->data);
    // A receiver with an older version than the message gets the short form. One with the same or
    // a newer version gets the header at full length.
    if ((is_video ? receiver.video_version : receiver.audio_version).number < frame.version) {
        frame.version = is_video ? short_video_version : short_audio_version;
        // The fixed structure ends where the timestamp and the metadata begin, so this size is
        // what cuts them off.
        frame.header_size = is_video ? sizeof(zem_send::video_header) : sizeof(zem_send::audio_header);
    }

    auto header = buffer::make(frame.header_size);
    // Copies as many bytes as the new header has room for, which after the cut is just the fixed
    // fields.
    std::memcpy(header->data, message->buffers[type_header_place]->data, header->size);
    // Only a video header has fields that differ by receiver: the quality it chose, and the
    // quality timestamp it sent, which goes back to it.
    if (is_video) {
        auto fields = video_header_of(*message);
        fields.stream = receiver.quality;
        fields.quality_timestamp = receiver.quality_timestamp;
        write_header(header->data, fields);
    }

    auto copy = msg::clone(message);
    // Both headers are replaced before the scrambling, which would otherwise work on buffers that
    // other receivers' copies still need.
    copy->buffers[frame_header_place] = make_msg_header_buffer(frame);
    copy->buffers[type_header_place] = std::move(header);
    // Has to come last, since nothing can be changed in the headers by field once they are
    // scrambled.
    scramble_msg(copy->buffers);
    return copy;
}

}  // namespace Vellumcore::ZEM
