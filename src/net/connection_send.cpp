// A connection's sending half. A message is taken from its queue and handed to the socket or to the pacer under one
// lock, so a channel's messages keep their order whichever threads send them.
#include <algorithm>

#include "core/record_pool.h"
#include "net/connection.h"
#include "net/pacing.h"
#include "wire/headers.h"

namespace Vellumcore::ZEM {
namespace {

std::shared_ptr<msg> take_front(std::deque<std::shared_ptr<msg>>& queue) {
    if (queue.empty()) return nullptr;
    auto message = std::move(queue.front());
    queue.pop_front();
    return message;
}

}  // namespace

struct connection::send_operation final : io_context, pooled<send_operation> {
    send_operation(iocp::client& client, size_t on_channel, std::shared_ptr<msg> sent)
        : io_context(client), channel(on_channel), message(std::move(sent)), parts(message->build_wsabufs()) {}

    const size_t channel;
    const std::shared_ptr<msg> message;
    const platform::gather_list parts;
};

// A timer carries no piece of its own: it sends the oldest of its channel, so timers may fire in any order.
struct connection::pacing_timer final : io_context, pooled<pacing_timer> {
    pacing_timer(iocp::client& client, size_t on_channel) : io_context(client), channel(on_channel) {}

    const size_t channel;
};

void connection::send(const std::shared_ptr<msg>& message, bool force) noexcept {
    run_or_shut_down([&] {
        const std::lock_guard lock(lock_);
        if (message && may_send(force) && enqueue(message)) send_next(message->channel);
    });
}

void connection::start_channel(size_t channel, bool force) noexcept {
    run_or_shut_down([&] {
        const std::lock_guard lock(lock_);
        if (may_send(force)) send_next(channel);
    });
}

bool connection::enqueue(const std::shared_ptr<msg>& message) {
    // In the connection's own queue, a message for no channel would go out in another's place.
    if (channels_.size() > 1 && message->channel >= channels_.size()) return false;
    if (auto* user = connection_context(); user && user->has_queue()) return user->queue_msg(message);
    own_queue_.push_back(message);
    return true;
}

std::shared_ptr<msg> connection::next_msg(size_t channel) {
    if (auto* user = connection_context(); user && user->has_queue()) return user->next_msg(channel);
    return take_front(own_queue_);
}

// Answers whether a message was taken.
bool connection::send_next(size_t channel) {
    if (channels_.size() == 1) channel = 0;
    if (shut_down_ || channel >= channels_.size() || channels_[channel].in_flight >= slots_per_channel_) return false;
    auto message = next_msg(channel);
    if (!message) return false;
    if (message->buffers.empty()) {
        if (slots_per_channel_ != unlimited_slots) shutdown_locked();
    } else if (needs_pacing(channel, *message)) {
        send_paced(channel, message);
    } else {
        post_send(channel, std::move(message));
    }
    return true;
}

// A short message is paced too while pieces wait, or it would overtake them.
bool connection::needs_pacing(size_t channel, const msg& message) const {
    if (slots_per_channel_ != unlimited_slots || message.duration == 0) return false;
    const auto* user = connection_context();
    return user && user->is_smoothing() &&
           (message.size() > zem_send::piece_size || !channels_[channel].pieces.empty());
}

void connection::send_paced(size_t channel, const std::shared_ptr<msg>& message) {
    const auto pieces = msg::split(message);
    auto& waiting = channels_[channel].pieces;
    waiting.insert(waiting.end(), pieces.begin(), pieces.end());
    for (size_t index = 0; index < pieces.size(); ++index) {
        // A piece that gets no timer goes out early rather than never.
        const auto delay = piece_delay(message->duration, index, pieces.size());
        if (delay.count() == 0 || !schedule_piece(channel, delay)) send_piece(channel);
    }
}

bool connection::schedule_piece(size_t channel, std::chrono::milliseconds delay) noexcept {
    auto* timer = new (std::nothrow) pacing_timer(*this, channel);
    if (!timer || !timer_queue_->start_timer(*timer, delay)) {
        delete timer;
        return false;
    }
    ++pending_;
    return true;
}

void connection::on_timer(size_t channel) {
    const std::lock_guard lock(lock_);
    send_piece(channel);
}

// Closing drops the pieces, so a timer can find none.
void connection::send_piece(size_t channel) {
    if (auto piece = take_front(channels_[channel].pieces)) post_send(channel, std::move(piece));
}

void connection::post_send(size_t channel, std::shared_ptr<msg> message) {
    auto operation = std::make_unique<send_operation>(*this, channel, std::move(message));
    auto* user = connection_context();
    if (user && slots_per_channel_ == unlimited_slots && operation->message->first_piece) {
        user->on_send_begin(*operation->message);
    }
    ++channels_[channel].in_flight;
    ++pending_;
    send_operation& started = *operation.release();
    socket_->start_send(started, started.parts);
}

void connection::on_send_side_done(io_context& operation) {
    if (auto* sent = dynamic_cast<send_operation*>(&operation)) {
        const std::unique_ptr<send_operation> owned(sent);
        on_send_done(*sent);
    } else if (auto* timer = dynamic_cast<pacing_timer*>(&operation)) {
        const std::unique_ptr<pacing_timer> owned(timer);
        on_timer(timer->channel);
    }
}

void connection::on_send_done(const send_operation& operation) {
    const msg& message = *operation.message;
    auto* user = connection_context();
    if (user && slots_per_channel_ == unlimited_slots && message.last_piece) user->on_send_end(message);
    const auto* message_context = message.ctx_as<i_msg_context>();
    const bool close_after = message.last_piece && message_context && message_context->close_after_send();

    const std::lock_guard lock(lock_);
    --channels_[operation.channel].in_flight;
    close_after_seen_ |= close_after;
    if (close_after_seen_) {
        const auto is_idle = [](const channel_state& channel) { return channel.in_flight == 0; };
        if (std::all_of(channels_.begin(), channels_.end(), is_idle)) shutdown_locked();
    } else if (slots_per_channel_ != unlimited_slots) {
        send_next(operation.channel);
    }
}

}  // namespace Vellumcore::ZEM
