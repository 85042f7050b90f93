// The object behind a receive handle: a connection for audio and metadata, one for video, the queues that they fill,
// and what the application tells the sender.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recv/callbacks_redirect.h"
#include "recv/capture_queues.h"
#include "recv/recv_service.h"
#include "recv/recv_wrapper.h"
#include "zem/zem.h"

namespace Vellumcore::ZEM::Receive {

// Any thread may call anything but `start`.
class zem_recv_local {
public:
    explicit zem_recv_local(const ZEMlib_recv_settings& settings);
    ~zem_recv_local();

    // Throws when memory or threads run out.
    void start();

    capture_queues& queues() { return queues_; }
    bool connected() const { return connected_; }

    // True when the text was handed on, or is one that an application may not send.
    bool send_metadata(const char* text, int64_t timecode);

    // These are sent now, and again on every connect.
    void set_tally(bool on_program, bool on_preview);
    void add_connection_metadata(const char* text, int64_t timecode);
    void clear_connection_metadata();

private:
    void on_audio_connection_changed(bool connected);
    void on_video_connection_changed(bool connected);

    const int32_t bandwidth_;
    const std::shared_ptr<recv_service> service_ = recv_service::acquire();
    capture_queues queues_;
    std::atomic<bool> connected_ = false;  // As either connection last reported.

    // Held while these are sent, so that the sender hears of them in the order in which they were set.
    std::mutex metadata_mutex_;
    std::string stored_tally_;
    std::vector<stored_text> connection_metadata_;

    ZEM_recv_callbacks_redirect audio_callbacks_;
    ZEM_recv_callbacks_redirect video_callbacks_;
    zem_recv_wrapper audio_connection_;
    zem_recv_wrapper video_connection_;
};

}  // namespace Vellumcore::ZEM::Receive
