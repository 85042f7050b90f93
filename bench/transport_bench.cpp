// Unpaced messages of a coded frame's size over loopback, against a plain blocking socket. The target is a speed_ratio
// of at least 0.8. Linux only: the platform layer has no blocking sockets.

#include <fcntl.h>

#include <future>
#include <thread>

#include "net/server.h"
#include "platform/linux/native_socket.h"
#include "support/compare.h"
#include "wire/headers.h"

namespace Vellumcore::ZEM::bench {
namespace {

using platform::tcp_socket;

constexpr size_t message_size = 470'000;
constexpr int messages_per_round = 200;

// As a sender keeps it: a frame is handed over while the one before may still be going out.
constexpr int messages_in_flight = 2;

// Clears the status flags, O_NONBLOCK among them, so that connect, accept, send and receive wait
// in the kernel.
tcp_socket blocking(tcp_socket socket) {
    fcntl(descriptor(socket), F_SETFL, 0);
    return socket;
}

// A counting semaphore. acquire() checks the count under the lock, so a release that comes before
// the wait is not lost and a spurious wakeup does no harm.
class tokens {
public:
    explicit tokens(int count) : count_(count) {}

    void acquire() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return count_ > 0; });
        --count_;
    }

    void release() {
        const std::lock_guard lock(mutex_);
        ++count_;
        changed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_;
};

// Reads whole rounds on a thread of its own, until the stream ends.
class sink {
public:
    explicit sink(int port) {
        socket_.start_connect({platform::loopback_address, static_cast<uint16_t>(port)});
        thread_ = std::jthread([this] { read(); });
    }

    // The shutdown ends the blocked receive, so read() returns. The thread is declared last and is
    // therefore joined before the tokens and the socket that it uses are destroyed.
    ~sink() { socket_.shutdown(); }

    void wait_for_round() { rounds_.acquire(); }

private:
    void read() {
        std::vector<uint8_t> block(256 * 1024);
        size_t total = 0;
        while (const size_t count = socket_.receive(block).bytes) {
            // A round is 470,000 * 200 = 94,000,000 bytes. The total meets zero exactly, because
            // the next round is sent only after wait_for_round() and no block can hold bytes of
            // two rounds.
            total = (total + count) % (message_size * messages_per_round);
            if (total == 0) rounds_.release();
        }
    }

    const tcp_socket socket_ = blocking(tcp_socket::open());
    tokens rounds_{0};
    std::jthread thread_;
};

// Limits what is in flight on one connection: the benchmark takes a token before each send, and
// the end of a send gives it back. With two tokens, the third send waits until an earlier one has
// ended.
struct window : i_connection_context {
    void on_send_end(const msg&) override { free.release(); }

    tokens free{messages_in_flight};
};

struct source : i_data_receiver {
    using peer_ptr = std::shared_ptr<connection>;

    std::unique_ptr<i_context> create_context(const peer_ptr&) override { return std::make_unique<window>(); }
    void on_connected(const peer_ptr& peer) override { connected.set_value(peer); }
    void on_data(const peer_ptr&, std::vector<uint8_t>&, std::span<const uint8_t>) override {}
    void on_disconnected(const peer_ptr&) override {}
    std::shared_ptr<msg> goodbye_message() override { return nullptr; }

    // A promise can be set only once, so this serves a single connection.
    std::promise<peer_ptr> connected;
};

void transport_against_blocking_socket(benchmark::State& state) {
    const auto frame = buffer::make(message_size);
    std::ranges::fill(frame->bytes(), 1);
    const auto message = msg::make(0, 0);
    // The frame gives up 60 bytes to the two headers, which must fill just that much. With any
    // other message size the sink's total would miss zero at the end of the round, and the wait
    // for it would not return.
    message->buffers = {make_msg_header_buffer({}), make_video_header_buffer({}),
                        std::make_shared<buffer>(frame, 60, message_size - 60)};

    // The server gets a bare pointer to this, so it is declared first and outlives the handle to
    // the server.
    source user;
    const auto listening = server::make(iocp::instance(), &user, 0, 0, false, 3, unlimited_slots);
    listening->start();
    sink our_sink(listening->local_port());
    // Waits for on_connected(), so the sink has to be connecting already.
    const auto ours = user.connected.get_future().get();

    // Port 0 lets the system choose a free one, which the sink then reads from the listener. Its
    // connection waits in the backlog until accept() takes it.
    const tcp_socket listener = blocking(tcp_socket::listen({platform::loopback_address, 0}));
    sink plain_sink(listener.local_endpoint().port);
    const tcp_socket plain = blocking(listener.accept());

    // Each side's time runs until its sink has read the whole round, so bytes still sitting in
    // socket buffers are not taken for delivered.
    compare(
        state,
        [&] {
            for (int i = 0; i < messages_per_round; ++i) {
                ours->ctx_as<window>()->free.acquire();
                ours->send(msg::clone(message));
            }
            our_sink.wait_for_round();
        },
        [&] {
            for (int i = 0; i < messages_per_round; ++i) plain.send(frame->bytes());
            plain_sink.wait_for_round();
        });
}
// With 41 rounds the median is the middle sample, with 20 on either side.
BENCHMARK(transport_against_blocking_socket)->Iterations(41)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vellumcore::ZEM::bench
