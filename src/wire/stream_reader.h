// Turns the bytes of a stream, however they are cut, back into messages, and joins the pieces of split ones.
#pragma once

#include <array>
#include <functional>

#include "wire/message.h"
#include "wire/stream_buffer.h"

namespace Vellumcore::ZEM {

// One reader serves one stream, on one thread at a time. Its memory grows with the bytes that have arrived, never with
// what a header claims, and is reused from message to message.
class stream_reader {
public:
    // The message points into `storage`. To keep it beyond the call without a copy, move the storage away, or swap it
    // with one that is spent, which the reader then reuses.
    using handler = std::function<void(const parsed_message& message, stream_buffer& storage)>;

    // Messages of other types are skipped without being stored.
    enum class wanted { all, whole_texts };

    explicit stream_reader(handler on_message, wanted types = wanted::all);

    // Reads bytes that lie elsewhere. False once the stream is broken: the connection is then to be closed.
    bool feed(std::span<const uint8_t> bytes);

    // For a caller that reads the socket itself: receive into receive_space(), which is never empty, and pass the count
    // to received(), which answers as feed() does. The bulk of a long message then lands in place, uncopied.
    std::span<uint8_t> receive_space();
    bool received(size_t count);

private:
    enum class stage { frame_header, body, chunk_header, piece, skipped, broken };

    // The message that a channel's pieces add up to.
    struct chunk_slot {
        stream_buffer bytes;
        size_t total = 0;
    };

    stream_buffer* target();
    size_t final_size() const;
    bool receives_in_place() const;
    void advance(size_t count);
    void end_frame_header();
    void end_body();
    void end_chunk_header();
    void end_piece();
    void deliver(stream_buffer& bytes);
    void next_message();
    void expect(stage next, size_t count);

    handler on_message_;
    wanted wanted_;
    stage stage_ = stage::frame_header;
    size_t missing_ = sizeof(zem_send::msg_header);  // Bytes to the end of the stage.
    stream_buffer current_;                          // A whole message, or the two headers of a piece.
    std::array<chunk_slot, zem_send::channel_count> chunk_slots_;
    size_t channel_ = 0;   // Of the piece being read.
    stream_buffer block_;  // Takes the receives that may span several messages.
};

}  // namespace Vellumcore::ZEM
