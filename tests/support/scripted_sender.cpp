// The sockets of a scripted sender.

#include "support/scripted_sender.h"

#include "support/send_all.h"
#include "support/sender_messages.h"

namespace Vellumcore::ZEM::test {

using platform::io_status;
using platform::wait_result;

accepted_receiver::accepted_receiver(platform::tcp_socket socket)
    : socket_(std::move(socket)), reader_([this](const parsed_message& message, stream_buffer&) {
          const auto& text = std::get<text_message>(message);
          texts_.push_back(std::string(text.text) + (text.timecode != 0 ? "@" + std::to_string(text.timecode) : ""));
      }) {}

bool accepted_receiver::send(std::span<const uint8_t> bytes) const {
    return socket_ && send_all(socket_, bytes);
}

bool accepted_receiver::send_text(std::string_view text) const {
    return send(text_bytes(text));
}

std::string accepted_receiver::read_text() {
    while (texts_.empty()) {
        if (!socket_ || ended_ || platform::wait_readable(socket_, nullptr, patience) != wait_result::ready) return {};
        const platform::io_result result = socket_.receive(reader_.receive_space());
        ended_ = result.status == io_status::failed || result.status == io_status::closed;
        reader_.received(result.bytes);
    }
    std::string text = std::move(texts_.front());
    texts_.pop_front();
    return text;
}

bool accepted_receiver::is_closed_by_receiver() {
    while (!read_text().empty()) continue;
    return ended_;
}

platform::tcp_socket scripted_sender::accept(std::chrono::milliseconds limit) const {
    platform::wait_readable(listener_, nullptr, limit);
    return listener_.accept();
}

}  // namespace Vellumcore::ZEM::test
