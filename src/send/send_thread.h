// The thread that handles the texts which receivers send, and serves the receivers that wait for a first picture.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "send/connection_list.h"
#include "send/receiver_input.h"

namespace Vellumcore::ZEM {

// Takes a text that is meant for the application. It is called on the send thread and on plug-ins' threads.
using user_metadata_handler = std::function<void(timed_text)>;

class send_thread {
public:
    // Without `serves_waiting`, a receiver's first picture is the next one that is sent.
    send_thread(connection_list& connections, user_metadata_handler on_user_metadata, bool serves_waiting);
    ~send_thread();

    // False when the receiver has sent far more than has been handled. The text is then dropped.
    bool queue_received_text(const std::shared_ptr<connection>& peer, timed_text text);
    void forget_received_texts(const connection& peer);

private:
    struct received_text {
        std::shared_ptr<connection> peer;
        timed_text content;
    };

    void run();
    void handle_queued_texts(std::unique_lock<std::mutex>& lock);
    void handle(received_text& received);

    connection_list& connections_;
    const user_metadata_handler on_user_metadata_;
    const bool serves_waiting_;
    xml_document xml_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<received_text> received_texts_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Vellumcore::ZEM
