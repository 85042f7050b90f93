// The callbacks that a receiver gives to one of its connections: they lead all that arrives into its capture queues.
#pragma once

#include <functional>

#include "recv/capture_queues.h"
#include "recv/video_delivery.h"
#include "zem/plugin.h"

namespace Vellumcore::ZEM::Receive {

// Each connection has its own, so that a sender which puts video on both cannot make two threads share a picture.
// Plug-ins call these too, so no exception leaves them.
class ZEM_recv_callbacks_redirect final : public ZEM_recv_callbacks {
public:
    ZEM_recv_callbacks_redirect(capture_queues& queues, video_delivery video, std::function<void(bool)> on_connection);

    void* alloc_video(const recv_video_info* info, uint32_t* fourcc, uint32_t* stride, void** data) override;
    void* alloc_audio(const recv_audio_info* info, uint32_t* fourcc, uint32_t* stride, void** data) override;
    void* alloc_metadata(const recv_metadata_info* info, char** data) override;
    void on_video(void* token, bool failed, const recv_video_info* info) override;
    void on_audio(void* token, bool failed, const recv_audio_info* info) override;
    void on_metadata(void* token, bool failed, const recv_metadata_info* info) override;
    void on_connection_changed(bool connected) override;

private:
    capture_queues& queues_;
    video_delivery video_;
    const std::function<void(bool)> on_connection_;
};

}  // namespace Vellumcore::ZEM::Receive
