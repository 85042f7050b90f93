// The socket work of the scripted peer.
#include "send/scripted_peer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/waiting.h"

namespace Vellumcore::ZEM::test {
namespace {

template <class Header>
seen_media<Header> copy_of(const media_message<Header>& message) {
    return {message.version, message.header, message.timestamp, std::optional<std::string>(message.metadata),
            joined({message.payload})};
}

}  // namespace

scripted_peer::scripted_peer(const peer_options& options) {
    static std::atomic<uint16_t> next_port{21000};
    while (!socket_.bind({platform::any_address, static_cast<uint16_t>((next_port += 3) + options.hold_seconds)})) {
    }
    if (options.receive_buffer != 0) socket_.set_receive_buffer(options.receive_buffer);
    socket_.set_no_delay();
    EXPECT_TRUE(socket_.start_connect(options.sender));
    platform::wait_writable(socket_, nullptr, patience);
    EXPECT_TRUE(socket_.is_connected());
}

void scripted_peer::say(std::string_view text, int64_t timecode) {
    EXPECT_TRUE(send_all(socket_, make_text_frame(text, timecode)->bytes()));
}

void scripted_peer::skip_past(std::string_view text) {
    std::string seen;
    do seen = next_text();
    while (!seen.empty() && seen != text);
}

void scripted_peer::read_to_end() {
    while (read_some()) {
    }
}

std::vector<zem_send::msg_header> scripted_peer::frames() const {
    std::vector<zem_send::msg_header> headers;
    for (size_t at = 0; at + sizeof(zem_send::msg_header) <= stream_.size(); at += headers.back().message_size()) {
        headers.push_back(read_header<zem_send::msg_header>(&stream_[at]));
    }
    return headers;
}

bool scripted_peer::read_expected() {
    const bool more = read_some();
    EXPECT_TRUE(more) << "the stream ended before the message came";
    return more;
}

bool scripted_peer::read_some() {
    if (platform::wait_readable(socket_, nullptr, patience) != platform::wait_result::ready) {
        ADD_FAILURE() << "the sender has fallen silent";
        return false;
    }
    byte_string block(65536);
    const auto result = socket_.receive(block);
    block.resize(result.bytes);
    stream_.insert(stream_.end(), block.begin(), block.end());
    EXPECT_TRUE(reader_.feed(block));
    return result.status == platform::io_status::done || result.status == platform::io_status::would_block;
}

void scripted_peer::on_message(const parsed_message& message) {
    if (const auto* video = std::get_if<video_message>(&message)) videos.push_back(copy_of(*video));
    if (const auto* audio = std::get_if<audio_message>(&message)) audios.push_back(copy_of(*audio));
    if (const auto* text = std::get_if<text_message>(&message))
        texts.push_back({std::string(text->text), text->timecode});
}

}  // namespace Vellumcore::ZEM::test
