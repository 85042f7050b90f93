// Parses receivers' texts away from the transport's workers, which a long text would hold up.
#include "send/send_thread.h"

#include <utility>

#include "core/c_interface.h"
#include "platform/thread.h"

namespace Vellumcore::ZEM {
namespace {

// How often a receiver whose video is on hold is offered the latest picture.
constexpr std::chrono::milliseconds waiting_interval{500};

}  // namespace

// The thread starts here, and run() uses the mutex, the queue and stop_ at once. Thus thread_ has
// to stay the last member, initialised after all of them.
send_thread::send_thread(connection_list& connections, user_metadata_handler on_user_metadata, bool serves_waiting)
    : connections_(connections),
      on_user_metadata_(std::move(on_user_metadata)),
      serves_waiting_(serves_waiting),
      thread_(platform::start_thread([this] { run(); })) {}

send_thread::~send_thread() {
    {
        // Set under the lock, or run() could test it, miss the change and then sleep through the
        // notification. Texts still in the queue are dropped.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

bool send_thread::queue_received_text(const std::shared_ptr<connection>& peer, timed_text text) {
    in_flight_counter& unhandled = peer->ctx_as<connection_context>()->unhandled_texts;
    if (is_text_flood(unhandled.load())) return false;
    // Counted before the text is visible in the queue, since handle() takes the same size off
    // again, perhaps at once on the other thread.
    unhandled.begin(0, text.text.size());
    const std::lock_guard lock(mutex_);
    received_texts_.push_back({peer, std::move(text)});
    wake_.notify_one();
    return true;
}

void send_thread::forget_received_texts(const connection& peer) {
    const std::lock_guard lock(mutex_);
    std::erase_if(received_texts_, [&](const received_text& received) { return received.peer.get() == &peer; });
}

void send_thread::run() {
    platform::set_thread_name("zems|send");
    const auto has_work = [this] { return stop_ || !received_texts_.empty(); };
    bool some_wait = false;
    for (;;) {
        std::unique_lock lock(mutex_);
        if (some_wait) {
            wake_.wait_for(lock, waiting_interval, has_work);
        } else {
            wake_.wait(lock, has_work);
        }
        if (stop_) return;
        handle_queued_texts(lock);
        lock.unlock();
        // Runs after each round, without the lock. A true result makes the next sleep last 500 ms
        // at most; otherwise only a text or the stop ends it.
        some_wait = serves_waiting_ && guarded([this] { return connections_.serve_waiting(); });
    }
}

// Leaves texts that arrive meanwhile for the next round, so that a talkative receiver cannot starve those that wait.
void send_thread::handle_queued_texts(std::unique_lock<std::mutex>& lock) {
    // The queue can shrink while it is unlocked, through forget_received_texts, hence the test for
    // empty. If two texts join three, three are handled and the next wait returns at once for the
    // rest.
    for (size_t left = received_texts_.size(); left > 0 && !received_texts_.empty() && !stop_; --left) {
        received_text received = std::move(received_texts_.front());
        received_texts_.pop_front();
        lock.unlock();
        guarded([&] { handle(received); });
        received = {};
        xml_.clear();
        lock.lock();
    }
}

void send_thread::handle(received_text& received) {
    const std::string& text = received.content.text;
    // Comes first, so that a text which is then dropped counts as handled too, and so that the
    // size is read before the move below.
    received.peer->ctx_as<connection_context>()->unhandled_texts.end(0, text.size());
    if (!text.starts_with('<') || !try_parse_xml(text, xml_)) return;
    if (!connections_.apply_element(*received.peer, *xml_.first_node())) on_user_metadata_(std::move(received.content));
}

}  // namespace Vellumcore::ZEM
