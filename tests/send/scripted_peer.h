// A receiver made of a bare socket. It says what the test tells it to, and reads only when it is asked for a message.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/socket.h"
#include "support/send_all.h"
#include "support/wire_bytes.h"
#include "wire/stream_reader.h"

namespace Vellumcore::ZEM::test {

template <class Header>
struct seen_media {
    uint16_t version = 0;
    Header header{};
    int64_t timestamp = 0;
    std::optional<std::string> metadata;
    byte_string payload;
};

using seen_video = seen_media<zem_send::video_header>;
using seen_audio = seen_media<zem_send::audio_header>;

struct seen_text {
    std::string text;
    int64_t timecode = 0;
};

struct peer_options {
    platform::ipv4_endpoint sender{platform::loopback_address, 5961};
    int hold_seconds = 0;  // The remainder of its port.
    int receive_buffer = 0;
};

class scripted_peer {
public:
    explicit scripted_peer(const peer_options& options = {});

    void say(std::string_view text, int64_t timecode = 0);
    const platform::tcp_socket& socket() const { return socket_; }

    // Each reads until there is one of its kind. Where none comes, the test fails and the answer is empty.
    seen_video next_video() { return next(videos); }
    seen_audio next_audio() { return next(audios); }
    seen_text next_timed_text() { return next(texts); }
    std::string next_text() { return next_timed_text().text; }

    // Reads up to and including that text.
    void skip_past(std::string_view text);
    void read_to_end();

    // The frame headers of all that has been read, pieces not joined.
    std::vector<zem_send::msg_header> frames() const;

    // Read, and not yet asked for.
    std::deque<seen_video> videos;
    std::deque<seen_audio> audios;
    std::deque<seen_text> texts;

private:
    template <class Seen>
    Seen next(std::deque<Seen>& queue) {
        while (queue.empty()) {
            if (!read_expected()) return {};
        }
        Seen oldest = std::move(queue.front());
        queue.pop_front();
        return oldest;
    }

    bool read_expected();
    bool read_some();
    void on_message(const parsed_message& message);

    platform::tcp_socket socket_ = platform::tcp_socket::open();
    byte_string stream_;
    stream_reader reader_{[this](const parsed_message& message, stream_buffer&) { on_message(message); }};
};

}  // namespace Vellumcore::ZEM::test
