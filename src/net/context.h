// What the transport's users attach to messages and to connections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/record_pool.h"

namespace Vellumcore::ZEM {

struct msg;

class i_context {
public:
    virtual ~i_context() = default;

    // Null when no copy can be made.
    virtual std::unique_ptr<i_context> clone() const = 0;
};

// The base of whatever owns a context.
struct context {
    // Null when there is no context, or one of another kind.
    template <class Context>
    Context* ctx_as() const {
        return dynamic_cast<Context*>(ctx.get());
    }

    std::unique_ptr<i_context> ctx;
};

class i_msg_context : public i_context {
public:
    // Whether the connection is to shut down once this message has been sent.
    virtual bool close_after_send() const = 0;
};

// The sender's context of a message. One is made for every frame and piece, so they come from a pool.
struct msg_context final : i_msg_context, pooled<msg_context> {
    // Null when there is no memory.
    static std::unique_ptr<msg_context> make(uint16_t kind, uint32_t value, float duration, bool close_after,
                                             bool stream_data);

    std::unique_ptr<i_context> clone() const override;
    bool close_after_send() const override { return close_after; }

    uint16_t kind = 0;   // The message type: video, audio or text.
    uint32_t value = 0;  // The encoder slot of a picture, else 1.
    float duration = 0;  // Seconds of media.
    bool close_after = false;
    bool stream_data = false;  // The application's data, not a protocol text.
};

// A user's state for one connection. The defaults are those of a user that leaves queueing to the connection.
//
// Calls come from several threads at once. All but on_closing, clear_queues and on_send_end are made under the
// connection's lock: they must not call the connection, nor take a lock that is held while calling it.
class i_connection_context : public i_context {
public:
    std::unique_ptr<i_context> clone() const override { return nullptr; }

    // Whether the context keeps the outgoing messages, through queue_msg and next_msg.
    virtual bool has_queue() const { return false; }

    // Whether messages with a duration are to be paced.
    virtual bool is_smoothing() const { return false; }

    // False refuses the message, which is then dropped.
    virtual bool queue_msg(const std::shared_ptr<msg>& /*message*/) { return false; }
    virtual std::shared_ptr<msg> next_msg(size_t /*channel*/) { return nullptr; }

    // The first step of a close, and for a graceful one the second.
    virtual void on_closing() {}
    virtual void clear_queues() {}

    // With unlimited slots only: a message, or its first piece, is handed to the socket; the send of the message, or of
    // its last piece, is over. The end never comes before the beginning.
    virtual void on_send_begin(const msg& /*message*/) {}
    virtual void on_send_end(const msg& /*message*/) {}
};

}  // namespace Vellumcore::ZEM
