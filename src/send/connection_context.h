// The sender's side of one receiver's connection: what the receiver wants, and the messages on their way to it.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <mutex>

#include "net/context.h"
#include "send/admission.h"
#include "send/messages.h"
#include "send/receiver_input.h"
#include "send/receiver_state.h"

namespace Vellumcore::ZEM {

// It only decides and queues. It never calls its connection, which calls it under the connection's own lock.
class connection_context : public i_connection_context {
public:
    explicit connection_context(uint16_t peer_port) : state_(peer_port) {}

    receiver_state state() const;

    // Applies one element from the receiver. False when it is meant for the application.
    bool on_metadata(const xml_node& element, steady_time now);

    // Each offers one frame. On `send` the caller starts the frame's channel, and on `disconnect` it closes.
    admission queue_frame(const std::shared_ptr<msg>& audio_or_text);
    admission queue_frame(const coded_picture& picture, steady_time now);
    // Wanted only by a receiver that is waiting for its first picture.
    admission queue_latest_picture(const coded_picture& picture, steady_time now);

    bool has_queue() const override { return true; }
    bool is_smoothing() const override;
    bool queue_msg(const std::shared_ptr<msg>& message) override;
    std::shared_ptr<msg> next_msg(size_t channel) override;
    void on_closing() override;
    void clear_queues() override;
    void on_send_begin(const msg& message) override;
    void on_send_end(const msg& message) override;

    // For the transport's receive calls alone, which come one at a time.
    receiver_input input;
    // The texts that have arrived and wait for the send thread.
    in_flight_counter unhandled_texts;

private:
    admission queue_picture(const coded_picture& picture, steady_time now);
    void empty_turned_off_queues(const xml_node& element);

    std::array<in_flight_counter, zem_send::channel_count> in_flight_;

    mutable std::mutex mutex_;
    receiver_state state_;
    video_admission video_admission_;
    std::array<std::deque<std::shared_ptr<msg>>, zem_send::channel_count> queues_;
    bool closing_ = false;
};

}  // namespace Vellumcore::ZEM
