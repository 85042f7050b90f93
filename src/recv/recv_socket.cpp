// The socket thread: it reads the stream, joins its messages and writes out what is waiting to be sent.
#include "recv/recv_socket.h"

#include <stdexcept>

#include "core/c_interface.h"
#include "core/log.h"
#include "platform/thread.h"
#include "wire/stream_reader.h"

namespace Vellumcore::ZEM::Receive {
namespace {

using namespace std::chrono_literals;

constexpr auto keep_alive_idle = 60s;
constexpr auto keep_alive_interval = 10s;
constexpr auto longest_wait_for_reader = 350ms;

}  // namespace

recv_socket::recv_socket(platform::tcp_socket socket, const std::string& source_name)
    : socket_(std::move(socket)), source_name_(source_name), send_queue_(socket_, source_name) {
    if (!waker_) throw std::runtime_error("no waker");
    socket_.set_keep_alive(keep_alive_idle, keep_alive_interval);
    thread_ = platform::start_thread([this] {
        platform::set_thread_name("zemr|socket|receive");
        platform::set_thread_priority(platform::thread_priority::above_normal);
        guarded([this] { receive_loop(); });
        shutdown();
    });
}

recv_socket::~recv_socket() {
    shutdown();
    thread_.join();
}

bool recv_socket::send_text(std::string_view text, int64_t timecode) {
    if (disconnected_) {
        log_line(log_tag_receive, L"Sending to %hs failed b/c disconnected", source_name_.c_str());
        return false;
    }
    auto message = make_text_frame(text, timecode);
    if (!message) return false;
    if (!send_queue_.send(std::move(message))) {
        shutdown();
        return false;
    }
    if (send_queue_.has_backlog()) waker_.wake();
    return true;
}

void recv_socket::shutdown() {
    if (disconnected_.exchange(true)) return;
    socket_.shutdown();
    waker_.wake();
    received_.end();
}

void recv_socket::receive_loop() {
    stream_reader reader([this](const parsed_message& message, stream_buffer& storage) {
        if (received_.push(message, storage, longest_wait_for_reader) || disconnected_) return;
        log_line(log_tag_receive, L"*********** No receive buffer for %hs ***********", source_name_.c_str());
        shutdown();
    });
    while (!disconnected_) {
        platform::socket_watch watch{.socket = &socket_, .want_write = send_queue_.has_backlog()};
        platform::wait({&watch, 1}, &waker_, std::nullopt);
        if (watch.writable && !send_queue_.flush()) return;
        if (!watch.readable) continue;

        const platform::io_result result = socket_.receive(reader.receive_space());
        if (result.status == platform::io_status::would_block) continue;
        if (result.status != platform::io_status::done || !reader.received(result.bytes)) return;
    }
}

}  // namespace Vellumcore::ZEM::Receive
