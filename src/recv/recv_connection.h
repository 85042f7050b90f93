// One network connection of a receiver, and the client thread that keeps it up, decodes what comes, and follows the
// sender's routing and failover.
#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "net/stop_signal.h"
#include "recv/recv_request.h"
#include "recv/recv_socket.h"
#include "recv/source_resolver.h"

namespace Vellumcore::ZEM::Receive {

class zem_recv_wrapper;

// While it is routed or has failed over, a sub-receiver delivers to the callbacks in its place, and takes the texts.
//
// The callbacks send texts, which go down the chain of sub-receivers and take each one's lock on the way. So no
// callback is called, and no thread is joined, under a lock.
class recv_connection {
public:
    // The resolver must outlive it.
    recv_connection(const recv_request& request, const platform::ipv4_endpoint& endpoint,
                    const source_resolver& resolver);
    // When this returns, no callback is running or still to come.
    ~recv_connection();

    // Call it once the callbacks can reach send_metadata: they announce their streams as soon as it connects.
    void start();

    // Any thread may call it. False when there is no connection to take the text.
    bool send_metadata(const char* text, int64_t timecode);

private:
    void run();
    bool connect_and_read(bool is_first);
    bool resolve();
    void read_stream(platform::tcp_socket connected);
    void process_received(recv_socket& socket);
    bool on_control_text(std::string_view text, recv_socket& socket);
    void route(const source_target& target, recv_socket& socket);
    void start_failover();
    void start_sub_receiver(const source_target& source, const source_target& failover);
    void end_sub_receiver();
    void publish_socket(recv_socket* socket);
    ZEM_recv_callbacks* current_callbacks() const;
    void report(bool connected) const;

    const recv_request request_;
    const source_resolver& resolver_;
    stop_signal stop_;

    // These belong to the client thread.
    resolved_source source_;
    source_target failover_;
    source_target routed_to_;  // Empty unless routed; any other sub-receiver is the failover's.

    // Only the client thread changes these, so it reads them without the lock.
    std::mutex mutex_;
    recv_socket* socket_ = nullptr;
    std::unique_ptr<zem_recv_wrapper> sub_receiver_;

    std::thread thread_;
};

}  // namespace Vellumcore::ZEM::Receive
