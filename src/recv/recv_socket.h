// A connected socket of a receiver, with the thread that keeps reading it while the client thread decodes.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "platform/socket.h"
#include "recv/received_queue.h"
#include "recv/send_queue.h"

namespace Vellumcore::ZEM::Receive {

class recv_socket {
public:
    // Throws when the thread cannot be started.
    recv_socket(platform::tcp_socket socket, const std::string& source_name);
    ~recv_socket();

    // It ends with the stream: when the peer closes, sends nonsense, or outruns the reader for too long.
    received_queue& received() { return received_; }

    // Any thread may call these. A send that fails shuts the socket down, so that the next connection makes up for it.
    bool send_text(std::string_view text, int64_t timecode);
    void shutdown();

private:
    void receive_loop();

    const platform::tcp_socket socket_;
    const std::string source_name_;
    const platform::waker waker_;
    std::atomic<bool> disconnected_ = false;
    send_queue send_queue_;
    received_queue received_;
    std::thread thread_;
};

}  // namespace Vellumcore::ZEM::Receive
