// Hands the messages of one stream to a receiver's callbacks: describe, ask for memory, decode into it, deliver.
#pragma once

#include <optional>
#include <string>

#include "recv/video_decoder.h"
#include "wire/message.h"

namespace Vellumcore::ZEM::Receive {

// It belongs to a connection's client thread. Null callbacks drop the message, as they do while another source has
// taken over. A message that makes no sense is dropped before the callbacks hear of it.
class frame_dispatcher {
public:
    explicit frame_dispatcher(std::string source_name) : source_name_(std::move(source_name)) {}

    void dispatch_frame(const parsed_message& message, ZEM_recv_callbacks* callbacks);

private:
    void on_video_frame(const video_message& message, ZEM_recv_callbacks* callbacks);
    bool deliver_video(const video_message& message, ZEM_recv_callbacks& callbacks);
    void follow_stream_priority(uint32_t stream);

    const std::string source_name_;
    video_decoder decoder_;
    std::optional<uint32_t> stream_;  // The one that the thread's priority was last set for.
};

}  // namespace Vellumcore::ZEM::Receive
