// One receive request: it reaches its source over the network or through a plug-in, or waits until it can.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "recv/recv_connection.h"
#include "zem/plugin.h"

namespace Vellumcore::ZEM::Receive {

struct stored_text {
    std::string text;
    int64_t timecode = 0;
};

class zem_recv_wrapper final : private find_changed_interface {
public:
    // The resolver must outlive it.
    zem_recv_wrapper(recv_request request, const source_resolver& resolver);
    ~zem_recv_wrapper();

    // Call it once the callbacks can reach send_metadata. Throws when memory or threads run out.
    void start();

    // When this returns, no callback is running or still to come.
    void stop();

    // Any thread may call it. False when there is nothing to take the text.
    bool send_metadata(const char* text, int64_t timecode);

private:
    bool connect_direct();
    bool connect_plugin();
    void wait_for_source();
    void on_find_changed() override;

    const recv_request request_;
    const source_resolver& resolver_;

    std::mutex mutex_;
    std::unique_ptr<recv_connection> connection_;
    plugin_recv_instance* plugin_receiver_ = nullptr;
    // A plug-in may report its connection before it has given us its instance. The answers wait here meanwhile.
    std::optional<std::vector<stored_text>> early_texts_;

    std::mutex wait_mutex_;
    std::condition_variable wake_;
    bool plugin_sources_changed_ = true;
    bool stopping_ = false;
    std::thread wait_thread_;
};

}  // namespace Vellumcore::ZEM::Receive
