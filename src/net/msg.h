// The unit that the transport sends: shared buffers whose bytes go out back to back.
#pragma once

#include <memory>
#include <vector>

#include "core/buffer.h"
#include "net/context.h"
#include "platform/completion_port.h"

namespace Vellumcore::ZEM {

// Once handed to a connection, a message and its buffers are only read, so several connections can send the same one.
struct msg : context {
    static std::shared_ptr<msg> make(size_t channel, float duration);

    // A whole message with the same buffers, uncopied, and a copy of the context.
    static std::shared_ptr<msg> clone(const std::shared_ptr<msg>& source);

    // The pieces to send in order, which are views of the source's buffers: the source itself when it fits one piece,
    // and none when it has no buffers.
    static std::vector<std::shared_ptr<msg>> split(const std::shared_ptr<msg>& source);

    size_t size() const;

    // The message's bytes in parts of at most 8192.
    platform::gather_list build_wsabufs() const;

    size_t channel = 0;
    float duration = 0;  // Seconds of media. Only a message that has a duration can be paced.
    std::vector<std::shared_ptr<buffer>> buffers;
    bool first_piece = true;
    bool last_piece = true;
    size_t piece_index = 1;  // Counted from 1.
    size_t piece_count = 1;
};

}  // namespace Vellumcore::ZEM
