// The client thread: resolve, connect, say hello, read until the stream ends, and try again.
#include "recv/recv_connection.h"

#include <utility>

#include "core/c_interface.h"
#include "core/log.h"
#include "platform/thread.h"
#include "recv/address_probe.h"
#include "recv/dialler.h"
#include "recv/frame_dispatcher.h"
#include "recv/recv_wrapper.h"
#include "recv/routing.h"
#include "wire/elements.h"

namespace Vellumcore::ZEM::Receive {
namespace {

constexpr std::chrono::milliseconds retry_delay{2000};

}  // namespace

recv_connection::recv_connection(const recv_request& request, const platform::ipv4_endpoint& endpoint,
                                 const source_resolver& resolver)
    : request_(request),
      resolver_(resolver),
      source_{request.source.name, endpoint},
      failover_(request.routing.failover) {}

recv_connection::~recv_connection() {
    stop_.raise();
    {
        const std::lock_guard lock(mutex_);
        if (socket_) socket_->shutdown();
    }
    if (thread_.joinable()) thread_.join();
    end_sub_receiver();
}

void recv_connection::start() {
    thread_ = platform::start_thread([this] { run(); });
}

bool recv_connection::send_metadata(const char* text, int64_t timecode) {
    const std::lock_guard lock(mutex_);
    if (sub_receiver_) return sub_receiver_->send_metadata(text, timecode);
    return socket_ && socket_->send_text(text, timecode);
}

void recv_connection::run() {
    platform::set_thread_name("zemr|client|decompress|reconnect");
    for (bool is_first = true; !stop_.raised(); is_first = false) {
        const auto started = std::chrono::steady_clock::now();
        if (guarded([&] { return connect_and_read(is_first); })) {
            // A lost connection is made again at once, unless it was so short that the peer may be turning us away.
            stop_.sleep_until(started + retry_delay);
            continue;
        }
        if (!is_first && !stop_.raised()) guarded([this] { start_failover(); });
        platform::set_thread_priority(platform::thread_priority::below_normal);
        stop_.sleep_until(std::chrono::steady_clock::now() + retry_delay);
    }
}

// Returns whether there was a connection.
bool recv_connection::connect_and_read(bool is_first) {
    // The given address is trusted once. Later its port may be another source's, so the finder has to list ours.
    if (!resolve() && !is_first) return false;
    platform::tcp_socket connected = dial(source_, request_.port_class, stop_);
    if (!connected) {
        report(false);
        return false;
    }
    platform::set_thread_priority(platform::thread_priority::normal);
    if (routed_to_.empty()) end_sub_receiver();
    read_stream(std::move(connected));
    return true;
}

bool recv_connection::resolve() {
    auto found = resolver_.resolve(source_.name, source_.endpoint);
    if (!found) return false;
    source_ = std::move(*found);
    if (source_.discovery_port > 0) {
        const auto port = static_cast<uint16_t>(source_.discovery_port);
        source_.endpoint.address = probe_address({source_.endpoint.address, port}, stop_);
    }
    return true;
}

void recv_connection::read_stream(platform::tcp_socket connected) {
    recv_socket socket(std::move(connected), source_.name);
    // The hello goes out before anybody else can send: a sender takes any other first text for an old receiver's.
    socket.send_text(version_text(), 0);
    publish_socket(&socket);
    report(true);
    guarded([&] { process_received(socket); });
    publish_socket(nullptr);
    if (stop_.raised()) return;

    report(false);
    log_line(log_tag_receive, L"Disconnected from %hs.  Attempting reconnect.", source_.name.c_str());
    if (const auto unread = static_cast<int>(socket.received().size()); unread > 0) {
        log_line(log_tag_receive, L"Flushing %d received data buffers before reconnect for %hs", unread,
                 source_.name.c_str());
    }
}

void recv_connection::process_received(recv_socket& socket) {
    frame_dispatcher dispatcher(source_.name);
    while (!stop_.raised()) {
        auto entry = socket.received().pop();
        if (!entry) return;
        const auto* text = std::get_if<text_message>(&entry->message);
        if (text && text->text.starts_with("<zem_close")) return;
        if (!text || !on_control_text(text->text, socket))
            dispatcher.dispatch_frame(entry->message, current_callbacks());
        socket.received().recycle(std::move(entry->storage));
    }
}

// Returns whether the text was meant for the connection itself.
bool recv_connection::on_control_text(std::string_view text, recv_socket& socket) {
    if (request_.routing.depth <= 0) return false;
    if (text.starts_with("<zem_routing")) {
        route(parse_name_ip_attributes(text).value_or(source_target{}), socket);
        return true;
    }
    if (!text.starts_with("<zem_failover")) return false;
    // An element without a source changes nothing: what was announced before, or handed down, stays.
    if (auto target = parse_name_ip_attributes(text)) failover_ = std::move(*target);
    return true;
}

void recv_connection::route(const source_target& target, recv_socket& socket) {
    const route_action action = decide_route(target, routed_to_, source_.endpoint);
    if (action == route_action::keep) return;
    if (action == route_action::redirect) {
        // Only our own connection is reported as left: one sub-receiver hands over to the next without a word.
        if (sub_receiver_) {
            end_sub_receiver();
        } else {
            report(false);
        }
        start_sub_receiver(target, failover_);
        routed_to_ = target;
    } else {
        end_sub_receiver();
        // Off, and on again by the callbacks, makes the sender start over with a complete picture.
        report(socket.send_text(enabled_streams_text(false, false, false), 0));
    }
}

void recv_connection::start_failover() {
    if (sub_receiver_ || request_.routing.depth <= 0) return;
    if (may_fail_over(failover_, source_.name, source_.endpoint)) start_sub_receiver(failover_, {});
}

void recv_connection::start_sub_receiver(const source_target& source, const source_target& failover) {
    auto sub_receiver = std::make_unique<zem_recv_wrapper>(
        recv_request{source, request_.callbacks, request_.port_class, {request_.routing.depth - 1, failover}},
        resolver_);
    {
        const std::lock_guard lock(mutex_);
        sub_receiver_ = std::move(sub_receiver);
    }
    try {
        sub_receiver_->start();
    } catch (...) {
        end_sub_receiver();
        throw;
    }
}

void recv_connection::end_sub_receiver() {
    std::unique_lock lock(mutex_);
    const auto ending = std::move(sub_receiver_);
    lock.unlock();
    routed_to_ = {};
}

void recv_connection::publish_socket(recv_socket* socket) {
    const std::lock_guard lock(mutex_);
    socket_ = socket;
}

ZEM_recv_callbacks* recv_connection::current_callbacks() const {
    return sub_receiver_ ? nullptr : request_.callbacks;
}

void recv_connection::report(bool connected) const {
    if (auto* callbacks = current_callbacks()) callbacks->on_connection_changed(connected);
}

}  // namespace Vellumcore::ZEM::Receive
