// The pooled context of the sender's messages.
#include "net/context.h"

namespace Vellumcore::ZEM {

std::unique_ptr<msg_context> msg_context::make(uint16_t kind, uint32_t value, float duration, bool close_after,
                                               bool stream_data) {
    std::unique_ptr<msg_context> made(new (std::nothrow) msg_context);
    if (!made) return nullptr;
    made->kind = kind;
    made->value = value;
    made->duration = duration;
    made->close_after = close_after;
    made->stream_data = stream_data;
    return made;
}

std::unique_ptr<i_context> msg_context::clone() const {
    return make(kind, value, duration, close_after, stream_data);
}

}  // namespace Vellumcore::ZEM
