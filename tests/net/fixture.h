// A server whose user records what it hears, the plain sockets that talk to it, and a port whose timers and accepts
// obey the test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "net/server.h"
#include "support/bytes.h"
#include "support/waiting.h"
#include "support/wire_bytes.h"

namespace Vellumcore::ZEM::test {

// Supplies both ends of a connection for the network tests. `served` is the server's
// i_data_receiver: it makes contexts, remembers the latest connection and passes events on to
// callbacks that a test may set. raw_peer is the other end, a plain socket driven by the test
// itself. A test sets its callbacks, calls serve() and then dial(), and works on `newest`. When
// timers, ports or accepts must obey the test, a scripted_port sits between the server and the
// real completion port.
inline std::shared_ptr<msg> message_of(std::span<const uint8_t> bytes, size_t channel = 0, float duration = 0) {
    auto message = msg::make(channel, duration);
    message->buffers.push_back(buffer::make(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), message->buffers[0]->data);
    return message;
}

inline byte_string message_bytes(const msg& message) {
    byte_string all;
    for (const auto part : message.build_wsabufs()) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// More than the system's buffers take from a peer that does not read.
inline std::shared_ptr<msg> flood(size_t channel = 0) {
    auto message = message_of(byte_string(1 << 20, 'f'), channel);
    // All sixteen entries share one buffer of 1 MiB, so the message is 16 MiB on the wire at the
    // cost of one.
    message->buffers.resize(16, message->buffers[0]);
    return message;
}

class raw_peer {
public:
    explicit raw_peer(int port) {
        socket.start_connect({platform::loopback_address, static_cast<uint16_t>(port)});
        // start_connect only begins the connection; the socket becomes writable when it is up, so
        // the constructor waits for that, at most for `patience`.
        platform::wait_writable(socket, nullptr, patience);
    }

    void write(std::span<const uint8_t> bytes) const {
        // A send may take only part of the bytes, so the loop goes on with the rest. It gives up
        // quietly on a failure or a timeout, since some tests write to a connection that is being
        // closed.
        while (!bytes.empty() && platform::wait_writable(socket, nullptr, patience) == platform::wait_result::ready) {
            const auto result = socket.send(bytes);
            if (result.status == platform::io_status::failed) return;
            bytes = bytes.subspan(result.bytes);
        }
    }

    // Fewer only when the stream ends.
    byte_string read(size_t count = SIZE_MAX) const {
        byte_string all, block(65536);
        while (all.size() < count) {
            if (platform::wait_readable(socket, nullptr, patience) != platform::wait_result::ready) {
                ADD_FAILURE() << "the stream neither went on nor ended";
                break;
            }
            // Never asks for more than is still wanted, so later bytes stay in the socket for the
            // next read. Tests rely on this to read a flood first and the text behind it
            // separately.
            const auto result = socket.receive(std::span(block).first(std::min(block.size(), count - all.size())));
            if (result.status == platform::io_status::closed || result.status == platform::io_status::failed) break;
            all.insert(all.end(), block.begin(), block.begin() + result.bytes);
        }
        return all;
    }

    std::string read_text(size_t count = SIZE_MAX) const {
        const auto bytes = read(count);
        return {bytes.begin(), bytes.end()};
    }

    bool is_silent() const {
        // An ended stream is readable too, so it does not count as silent.
        return platform::wait_readable(socket, nullptr, std::chrono::milliseconds(2)) != platform::wait_result::ready;
    }

    platform::tcp_socket socket = platform::tcp_socket::open();
};

// Keeps a queue per channel and counts the sends, as a sender does.
class queueing_context : public i_connection_context {
public:
    bool has_queue() const override { return true; }
    bool is_smoothing() const override { return smoothing; }

    bool queue_msg(const std::shared_ptr<msg>& message) override {
        const std::lock_guard lock(mutex_);
        // Stored even when the answer is a refusal, so that a connection which starts the channel
        // all the same is caught sending it.
        queues_[message->channel].push_back(message);
        return !refusing;
    }

    std::shared_ptr<msg> next_msg(size_t channel) override {
        const std::lock_guard lock(mutex_);
        auto& queue = queues_[channel];
        if (queue.empty()) return nullptr;
        auto message = queue.front();
        queue.pop_front();
        return message;
    }

    void on_closing() override { ++closings; }

    void clear_queues() override {
        const std::lock_guard lock(mutex_);
        queues_.clear();
        // Put in under the same lock that emptied the queues, so no other thread sees them empty
        // in between.
        if (straggler) queues_[straggler->channel].push_back(straggler);
    }

    void on_send_begin(const msg&) override { ++begun; }

    void on_send_end(const msg&) override {
        // The new count is kept in a local, so each call checks its own number even when several
        // sends end at once.
        const int now_ended = ++ended;
        EXPECT_LE(now_ended, begun);
    }

    std::atomic<bool> smoothing = false, refusing = false;
    std::atomic<int> begun = 0, ended = 0, closings = 0;
    std::shared_ptr<msg> straggler;  // Gets into its queue just after a close has emptied it.

private:
    std::mutex mutex_;
    std::map<size_t, std::deque<std::shared_ptr<msg>>> queues_;
};

// Passes everything on to a real port, except that time stands still until advance() and that starts and ports can be
// refused.
class scripted_port : public platform::completion_port {
public:
    void run() noexcept override { real_->run(); }
    void stop() noexcept override { real_->stop(); }
    void post(platform::io_operation& operation) noexcept override { real_->post(operation); }

    platform::listen_result listen(uint16_t port, platform::port_use use) override {
        // A refused port never reaches the real one: the result has no listener and carries the
        // refusal set by the test.
        if (const auto refused = refused_ports.find(port); refused != refused_ports.end()) return {{}, refused->second};
        auto result = real_->listen(port, use);
        // The wrapper is what lets accepts_to_fail take effect, because start_accept then goes
        // through this port first.
        if (result.listener) result.listener = std::make_shared<listener>(*this, std::move(result.listener));
        return result;
    }

    std::unique_ptr<platform::timer_queue> make_timer_queue() override { return std::make_unique<timers>(*this); }

    // Answers how many timers fired.
    size_t advance(int milliseconds) {
        const std::lock_guard lock(mutex_);
        now_ += milliseconds;
        // A timer started at 0 with 1000 ms stays at 999 and fires at 1000. Firing posts its
        // operation to the real port and removes the entry, so it fires once.
        return std::erase_if(timers_, [&](const timer& entry) {
            if (entry.due <= now_) real_->post(*entry.operation);
            return entry.due <= now_;
        });
    }

    std::atomic<bool> refuse_timers = false;
    // Each accept counts this down and fails while it was above 0: set to 2, the next two accepts
    // fail and the third goes to the real listener.
    std::atomic<int> accepts_to_fail = 0;
    std::map<uint16_t, platform::port_refusal> refused_ports;  // Set before the first listen.

private:
    struct timer {
        int64_t due;
        platform::io_operation* operation;
        // Tells the queues of one port apart, so that cancel() takes only the timers its own queue
        // started.
        const void* queue;
    };

    struct timers : platform::timer_queue {
        explicit timers(scripted_port& owner) : port(owner) {}

        bool start_timer(platform::io_operation& operation, std::chrono::milliseconds delay) noexcept override {
            const std::lock_guard lock(port.mutex_);
            if (port.refuse_timers) return false;
            port.timers_.push_back({port.now_ + delay.count(), &operation, this});
            return true;
        }

        void cancel() noexcept override {
            const std::lock_guard lock(port.mutex_);
            std::erase_if(port.timers_, [&](const timer& entry) {
                // A cancelled timer is not just forgotten: its operation still completes, as a
                // failure, so whoever waits for it hears of it.
                if (entry.queue == this) port.fail(*entry.operation);
                return entry.queue == this;
            });
        }

        scripted_port& port;
    };

    struct listener : platform::async_listener {
        listener(scripted_port& owner, std::shared_ptr<async_listener> inner) : port(owner), real(std::move(inner)) {}

        int local_port() const override { return real->local_port(); }
        std::shared_ptr<platform::async_socket> take_accepted() override { return real->take_accepted(); }
        void close() noexcept override { real->close(); }

        void start_accept(platform::io_operation& operation) noexcept override {
            const std::lock_guard lock(port.mutex_);
            if (port.accepts_to_fail-- > 0)
                port.fail(operation);
            else
                real->start_accept(operation);
        }

        scripted_port& port;
        std::shared_ptr<async_listener> real;
    };

    // Lets the real port deliver a genuine failure: the operation becomes a timer an hour ahead
    // that is cancelled at once. Callers hold mutex_, which keeps the two calls on the shared
    // queue together.
    void fail(platform::io_operation& operation) {
        failing_->start_timer(operation, std::chrono::hours(1));
        failing_->cancel();
    }

    const std::shared_ptr<completion_port> real_ = make();
    std::mutex mutex_;
    // Made from real_, which therefore has to be declared before it.
    const std::unique_ptr<platform::timer_queue> failing_ = real_->make_timer_queue();
    int64_t now_ = 0;
    std::vector<timer> timers_;
};

class served : public testing::Test, public i_data_receiver {
protected:
    using peer_ptr = std::shared_ptr<connection>;

    // The server was given a pointer to this fixture, so it is let go here, while all members
    // still exist.
    void TearDown() override { listening.reset(); }

    // Without a scripted port, time runs by itself.
    void serve(size_t channels = 3, size_t slots = unlimited_slots,
               const std::shared_ptr<scripted_port>& port = nullptr) {
        auto service = port ? std::make_shared<iocp>(port) : iocp::instance();
        listening = server::make(std::move(service), this, 0, 0, false, channels, slots);
        ASSERT_TRUE(listening && listening->start());
    }

    // Connects a peer, whose connection is then `newest`.
    raw_peer dial() {
        // Taken before the connect, so a connection that is reported very quickly is not missed.
        const int before = connects;
        raw_peer peer(listening->local_port());
        EXPECT_TRUE(eventually([&] { return connects > before; }));
        return peer;
    }

    // Needs with_context to be true. It follows `newest`, so after another dial() it means the
    // context of the later connection.
    queueing_context& context() const { return *newest->ctx_as<queueing_context>(); }

    std::unique_ptr<i_context> create_context(const peer_ptr&) override {
        return with_context ? std::make_unique<queueing_context>() : nullptr;
    }

    void on_connected(const peer_ptr& peer) override {
        // Set before the count goes up, because dial() returns on the count and its caller then
        // uses `newest`.
        newest = peer;
        ++connects;
        if (when_connected) when_connected(peer);
    }

    void on_data(const peer_ptr& peer, byte_string& backlog, std::span<const uint8_t> received) override {
        if (when_data) when_data(peer, backlog, received);
    }

    void on_disconnected(const peer_ptr& peer) override {
        // Runs before the count, so a test that sees the count rise knows the callback is over; if
        // the callback throws, the count does not rise.
        if (when_disconnected) when_disconnected(peer);
        ++disconnects;
    }

    std::shared_ptr<msg> goodbye_message() override { return goodbye; }

    static std::shared_ptr<msg> make_goodbye() {
        auto message = message_of(bytes_of("bye"), 2);
        message->ctx = msg_context::make(2, 1, 0, true, false);
        return message;
    }

    // Set these before serving.
    bool with_context = true;
    std::shared_ptr<msg> goodbye = make_goodbye();
    std::function<void(const peer_ptr&)> when_connected, when_disconnected;
    std::function<void(const peer_ptr&, byte_string&, std::span<const uint8_t>)> when_data;

    const std::shared_ptr<scripted_port> script = std::make_shared<scripted_port>();
    std::atomic<int> connects = 0, disconnects = 0;
    peer_ptr newest;
    std::shared_ptr<server> listening;
};

}  // namespace Vellumcore::ZEM::test
