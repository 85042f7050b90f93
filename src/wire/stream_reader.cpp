// The stream reader's stages: each waits for a known number of bytes and knows the buffer that they belong in.
#include "wire/stream_reader.h"

#include <algorithm>
#include <utility>

#include "core/limits.h"
#include "wire/scrambler.h"

namespace Vellumcore::ZEM {
namespace {

using zem_send::msg_header;

// Holds several pieces. Copying them out costs less than the system calls that would place each one.
constexpr size_t block_size = size_t{128} * 1024;

// With more than this missing, a receive of its own pays.
constexpr size_t in_place_threshold = zem_send::piece_size;

}  // namespace

stream_reader::stream_reader(handler on_message, wanted types) : on_message_(std::move(on_message)), wanted_(types) {}

bool stream_reader::feed(std::span<const uint8_t> bytes) {
    while (!bytes.empty() && stage_ != stage::broken) {
        const size_t count = std::min(missing_, bytes.size());
        if (stream_buffer* into = target()) std::memcpy(into->room(count, final_size()).data(), bytes.data(), count);
        bytes = bytes.subspan(count);
        advance(count);
    }
    return stage_ != stage::broken;
}

std::span<uint8_t> stream_reader::receive_space() {
    if (!receives_in_place()) return block_.room(block_size, block_size);
    const auto room = target()->room(in_place_threshold, final_size());
    return room.first(std::min(room.size(), missing_));
}

bool stream_reader::received(size_t count) {
    if (!receives_in_place()) return feed({block_.data(), count});
    advance(count);
    return stage_ != stage::broken;
}

// Where the bytes of this stage go; null when they are dropped.
stream_buffer* stream_reader::target() {
    if (stage_ == stage::skipped || stage_ == stage::broken) return nullptr;
    return stage_ == stage::piece ? &chunk_slots_[channel_].bytes : &current_;
}

size_t stream_reader::final_size() const {
    return stage_ == stage::piece ? chunk_slots_[channel_].total : current_.size() + missing_;
}

bool stream_reader::receives_in_place() const {
    return stage_ == stage::body && missing_ > in_place_threshold;
}

void stream_reader::advance(size_t count) {
    if (stream_buffer* into = target()) into->commit(count);
    missing_ -= count;
    while (missing_ == 0 && stage_ != stage::broken) {
        // The stream stays broken unless the step below names the next stage, so also when the handler throws.
        switch (std::exchange(stage_, stage::broken)) {
            case stage::frame_header: end_frame_header(); break;
            case stage::body: end_body(); break;
            case stage::chunk_header: end_chunk_header(); break;
            case stage::piece: end_piece(); break;
            default: next_message(); break;
        }
    }
}

void stream_reader::end_frame_header() {
    const auto header = read_header<msg_header>(current_.data());
    if (!is_valid(header)) return;
    const size_t rest = header.message_size() - sizeof header;
    const bool is_wanted =
        wanted_ == wanted::all ? header.type <= zem_send::type_chunk : header.type == zem_send::type_text;
    if (!is_wanted) {
        expect(stage::skipped, rest);
    } else if (header.type == zem_send::type_chunk) {
        expect(stage::chunk_header, header.header_size);
    } else {
        expect(stage::body, rest);
    }
}

void stream_reader::end_body() {
    deliver(current_);
    next_message();
}

void stream_reader::end_chunk_header() {
    const auto frame = read_header<msg_header>(current_.data());
    uint8_t* const bytes = current_.data() + sizeof frame;
    if (frame.version & zem_send::scrambled_bit) {
        scrambler_state state(frame);
        unscramble_frame(state, bytes, scrambled_size(frame));
    }
    const auto chunk = read_header<zem_send::chunk_header>(bytes);
    if (chunk.channel >= chunk_slots_.size() || chunk.total < sizeof frame || chunk.total > limits::message_bytes) {
        return;
    }

    // Pieces come in order, so their offsets say nothing new.
    chunk_slot& slot = chunk_slots_[chunk.channel];
    if (slot.bytes.size() == 0) slot.total = chunk.total;
    if (chunk.total != slot.total || frame.payload_size > slot.total - slot.bytes.size()) return;
    channel_ = chunk.channel;
    expect(stage::piece, frame.payload_size);
}

void stream_reader::end_piece() {
    chunk_slot& slot = chunk_slots_[channel_];
    if (slot.bytes.size() >= sizeof(msg_header)) {
        const auto inner = read_header<msg_header>(slot.bytes.data());
        if (!is_valid(inner) || inner.message_size() != slot.total) return;
    }
    if (slot.bytes.size() == slot.total) deliver(slot.bytes);
    next_message();
}

// A joined message that is itself a piece, or of an unknown type, is dropped here.
void stream_reader::deliver(stream_buffer& bytes) {
    if (const auto message = parse_message({bytes.data(), bytes.size()})) on_message_(*message, bytes);
    bytes.clear();
}

void stream_reader::next_message() {
    current_.clear();
    expect(stage::frame_header, sizeof(msg_header));
}

void stream_reader::expect(stage next, size_t count) {
    stage_ = next;
    missing_ = count;
}

}  // namespace Vellumcore::ZEM
