// A receiver's way from a stream's bytes to its capture queues, without sockets or threads.
#pragma once

#include "recv/callbacks_redirect.h"
#include "recv/frame_dispatcher.h"
#include "wire/stream_reader.h"

namespace Vellumcore::ZEM::test {

struct delivery_chain {
    explicit delivery_chain(uint32_t colour_format, bool blend_fields = false)
        : callbacks(queues, {colour_format, blend_fields}, [](bool) {}) {}

    Receive::capture_queues queues;
    Receive::ZEM_recv_callbacks_redirect callbacks;
    Receive::frame_dispatcher dispatcher{"source"};
    stream_reader reader{
        [this](const parsed_message& message, stream_buffer&) { dispatcher.dispatch_frame(message, &callbacks); }};
};

}  // namespace Vellumcore::ZEM::test
