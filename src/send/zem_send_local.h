// The object behind a send handle: a sender, the rule of one asynchronous frame at a time, and the texts for capture.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "send/async_completion.h"
#include "send/control_bridge.h"
#include "send/device_send.h"
#include "zem/zem.h"

namespace Vellumcore::ZEM {

class zem_send_local {
public:
    // Throws as device_send does.
    explicit zem_send_local(const ZEMlib_send_settings& settings);

    device_send& device() { return device_; }

    // First waits until the last asynchronous frame has been released. That is all that a null frame does.
    void send_video(const ZEMlib_video_frame_v2* frame, bool asynchronous);

    std::optional<timed_text> capture(uint32_t timeout_ms);

private:
    void queue_user_metadata(timed_text text);

    std::mutex queue_mutex_;
    std::condition_variable queue_wake_;
    std::deque<timed_text> metadata_queue_;

    control_bridge bridge_;
    ZEM_send_async_completion_event completion_;
    device_send device_;  // Last, so that it finishes its frames and its calls before the rest goes.
};

}  // namespace Vellumcore::ZEM
