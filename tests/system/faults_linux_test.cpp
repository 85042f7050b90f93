// What live streams survive: either end killed mid-frame, a link or an address that goes away, a receiver that stops,
// and hostile peers on every listening port. Linux only: each machine is a namespace.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "discovery/relay_connection.h"
#include "discovery/service_list.h"
#include "support/application.h"
#include "support/bytes.h"
#include "support/places.h"
#include "support/process.h"
#include "support/scripted_sender.h"
#include "support/send_all.h"
#include "support/sender_messages.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::chrono_literals;

bool shell(const std::string& commands) {
    return run({"sh", "-ec", commands});
}

// Noise, at this height, codes to messages far larger than a socket's buffers, so that a stream is nearly always
// in the middle of one.
constexpr int noisy_height = 720;

command_line source_on(int host, const std::string& name, int width, int height = 0) {
    command_line command{program_path("send_cards"), name, std::to_string(width), ""};
    if (height > 0) command.push_back(std::to_string(height));
    return on_host(host, command);
}

// A source of this process, which sends fifty pictures a second from a thread of its own.
class live_source {
public:
    live_source(const char* name, int width, int height = 0)
        : sender_(make_sender(name)), sending_([this, width, height](const std::stop_token& stop) {
              const std::vector<uint8_t> noise = random_bytes(static_cast<size_t>(2 * width) * height);
              const ZEMlib_video_frame_v2 noisy{width,
                                                height,
                                                ZEMlib_fourcc_UYVY,
                                                50,
                                                1,
                                                0,
                                                ZEMlib_frame_format_progressive,
                                                0,
                                                const_cast<uint8_t*>(noise.data()),
                                                2 * width,
                                                nullptr,
                                                0};
              while (!stop.stop_requested()) {
                  if (height > 0) {
                      ZEMlib_send_send_video_v2(sender_.get(), &noisy);
                  } else {
                      send_card(sender_, {width, 16, ZEMlib_fourcc_UYVY});
                  }
                  ++sent_;
                  std::this_thread::sleep_for(20ms);
              }
          }) {}

    ZEMlib_send_handle get() const { return sender_.get(); }
    static std::string address() { return "127.0.0.1:5961"; }

    // Whether sending goes on: calls to send return, whatever the receivers do.
    [[nodiscard]] bool keeps_sending() const {
        const int before = sent_;
        return eventually([&] { return sent_ >= before + 20; });
    }

    [[nodiscard]] bool has_connections(int count) const {
        return eventually([&] { return ZEMlib_send_get_no_connections(get(), 0) == count; });
    }

private:
    app_sender sender_;
    std::atomic<int> sent_ = 0;
    std::jthread sending_;
};

// A receiver in a process of its own, on this machine (host 1) or another, which answers each line with its count of
// pictures and the last one's width.
class receiver_process {
public:
    receiver_process(int host, const std::string& name, const std::string& address)
        : process_(host == 1 ? command_line{program_path("watch_source"), name, address}
                             : on_host(host, {program_path("watch_source"), name, address})) {}

    child_process& process() { return process_; }

    // Empty when it does not answer.
    std::optional<std::pair<int, int>> pictures_and_width() {
        process_.write_line("?");
        const std::optional<std::string> line = process_.read_line();
        if (!line) return std::nullopt;
        const size_t space = line->find(' ');
        return std::pair{std::stoi(line->substr(0, space)), std::stoi(line->substr(space + 1))};
    }

    // Whether it receives twenty more pictures of this width in time.
    [[nodiscard]] bool keeps_showing(int width, std::chrono::milliseconds limit = patience) {
        const auto before = pictures_and_width();
        const auto has_shown = [&] {
            const auto now = pictures_and_width();
            return !now || (now->first >= before->first + 20 && now->second == width);
        };
        return before && eventually(has_shown, limit) && pictures_and_width();
    }

private:
    child_process process_;
};

TEST(faults, a_sender_killed_mid_frame_is_let_go_and_taken_back_and_other_streams_go_on) {
    child_process doomed(source_on(2, "camera", 1280, noisy_height));
    const child_process other(source_on(3, "other", 48));
    const found_source camera = find_source("camera"), second = find_source("other");
    const app_receiver of_camera({.name = camera.name}), of_other({.name = second.name});
    ASSERT_TRUE(comes_to_show(of_camera, 1280));
    ASSERT_TRUE(comes_to_show(of_other, 48));

    doomed.kill();
    EXPECT_TRUE(of_camera.becomes_connected(false));
    EXPECT_TRUE(keeps_showing(of_other, 48));
    const child_process back(source_on(2, "camera", 640, noisy_height));
    EXPECT_TRUE(comes_to_show(of_camera, 640));
    EXPECT_TRUE(keeps_showing(of_camera, 640));
}

TEST(faults, the_part_of_a_frame_that_came_before_the_sender_died_is_never_delivered) {
    const listed_sender sender;
    const app_receiver receiver({.address = sender.address(), .bandwidth = ZEMlib_bandwidth_audio_only});
    const byte_string whole = coded_card({48, 32, ZEMlib_fourcc_UYVY}, 1).bytes();
    // Each time the receiver holds one connection, whatever became of those before.
    std::optional<int> descriptors;
    for (const size_t cut : {size_t{6}, size_t{40}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        {
            const accepted_receiver dying(sender.accept());
            ASSERT_TRUE(dying.send({whole.data(), cut}));
        }
        const accepted_receiver next(sender.accept());
        ASSERT_TRUE(next.send(coded_card({48, 32, ZEMlib_fourcc_UYVY}, 2).bytes()));
        const captured_video picture = receiver.video();
        EXPECT_EQ(picture.timecode, 2);
        EXPECT_FALSE(receiver.video(0));
        if (!descriptors) descriptors = open_descriptor_count();
        EXPECT_TRUE(eventually([&] { return open_descriptor_count() <= *descriptors; }));
    }
    ZEMlib_recv_performance total{};
    ZEMlib_recv_get_performance(receiver, &total, nullptr);
    EXPECT_EQ(total.video_count, 4);
}

TEST(faults, a_receiver_killed_mid_frame_holds_up_neither_its_sender_nor_the_other_receivers) {
    const live_source source("camera", 1280, noisy_height);
    const app_receiver near({.address = source.address()});
    receiver_process doomed(2, "", "192.0.2.1:5961"), other(3, "host1 (camera)", "");
    ASSERT_TRUE(comes_to_show(near, 1280));
    ASSERT_TRUE(doomed.keeps_showing(1280));
    ASSERT_TRUE(other.keeps_showing(1280));
    const int descriptors = open_descriptor_count();

    doomed.process().kill();
    EXPECT_TRUE(source.has_connections(4));
    EXPECT_TRUE(eventually([&] { return open_descriptor_count() <= descriptors - 2; }));
    EXPECT_TRUE(source.keeps_sending());
    EXPECT_TRUE(keeps_showing(near, 1280));
    EXPECT_TRUE(other.keeps_showing(1280));
    receiver_process later(2, "", "192.0.2.1:5961");
    EXPECT_TRUE(later.keeps_showing(1280));
}

TEST(faults, a_receiver_that_stops_capturing_keeps_only_its_newest_frames_and_holds_up_nobody) {
    const live_source source("camera", 48);
    const app_receiver idle({.address = source.address()}), busy({.address = source.address()});
    ASSERT_TRUE(comes_to_show(idle, 48));
    for (int round = 0; round < 3; ++round) ASSERT_TRUE(keeps_showing(busy, 48));

    ZEMlib_recv_queue waiting{};
    ZEMlib_recv_performance dropped{};
    ZEMlib_recv_get_queue(idle, &waiting);
    ZEMlib_recv_get_performance(idle, nullptr, &dropped);
    EXPECT_EQ(waiting.video_count, 9);
    EXPECT_GT(dropped.video_count, 0);
    EXPECT_TRUE(keeps_showing(idle, 48));
}

TEST(faults, a_frozen_receiver_process_holds_up_nobody_and_is_served_again_when_it_thaws) {
    const live_source source("camera", 1280, noisy_height);
    const app_receiver near({.address = source.address()});
    receiver_process frozen(2, "host1 (camera)", ""), other(3, "", "192.0.2.1:5961");
    ASSERT_TRUE(frozen.keeps_showing(1280));
    ASSERT_TRUE(other.keeps_showing(1280));

    frozen.process().freeze();
    EXPECT_TRUE(source.keeps_sending());
    EXPECT_TRUE(keeps_showing(near, 1280));
    EXPECT_TRUE(other.keeps_showing(1280));

    frozen.process().thaw();
    EXPECT_TRUE(frozen.keeps_showing(1280));
    EXPECT_TRUE(other.keeps_showing(1280));
}

class a_link : public testing::TestWithParam<const char*> {};

// The far sender's pictures come over the link; the near one's over loopback.
TEST_P(a_link, taken_down_and_brought_back_carries_the_stream_again) {
    const child_process far(source_on(2, "far", 32));
    const live_source near_source("near", 48);
    const found_source source = find_source("far");
    const app_receiver of_far({.name = source.name}), of_near({.address = near_source.address()});
    ASSERT_TRUE(comes_to_show(of_far, 32));
    ASSERT_TRUE(comes_to_show(of_near, 48));

    ASSERT_TRUE(shell(std::string("ip link set down dev ") + GetParam()));
    // The outage lasts as long as the near stream takes for a hundred pictures, two seconds or more.
    for (int round = 0; round < 5; ++round) EXPECT_TRUE(keeps_showing(of_near, 48));
    ASSERT_TRUE(shell(std::string("ip link set up dev ") + GetParam()));
    while (of_far.video(0)) continue;
    EXPECT_TRUE(comes_to_show(of_far, 32));
    EXPECT_TRUE(keeps_showing(of_far, 32));
    EXPECT_TRUE(keeps_showing(of_near, 48));
}

// Pulling the cable, on the switch's side, and switching the adapter off.
INSTANTIATE_TEST_SUITE_P(faults, a_link, testing::Values("port1", "lan0"),
                         [](const auto& test) { return test.param == std::string("port1") ? "cable" : "adapter"; });

TEST(faults, a_receiver_follows_its_source_to_a_new_address_of_its_machine) {
    const live_source source("camera", 48);
    const app_receiver near({.address = source.address()});
    receiver_process far(2, "host1 (camera)", "");
    ASSERT_TRUE(far.keeps_showing(48));

    ASSERT_TRUE(shell("ip address flush dev lan0; ip address add 192.0.2.77/24 dev lan0"));
    EXPECT_TRUE(keeps_showing(near, 48));
    // Nothing reaches the old address, not even a reset: the far receiver learns that its connection is dead from
    // the keep-alive, after a minute of silence and nine unanswered probes ten seconds apart.
    EXPECT_TRUE(far.keeps_showing(48, 240s));
}

// Opens a connection and treats it as the behaviour says.
platform::tcp_socket hostile_connection(const platform::ipv4_endpoint& server, int behaviour) {
    platform::tcp_socket socket = platform::tcp_socket::open();
    if (!socket.start_connect(server) ||
        platform::wait_writable(socket, nullptr, patience) != platform::wait_result::ready || !socket.is_connected()) {
        return {};
    }
    const std::vector<uint8_t> garbage = random_bytes(70'000, behaviour + 1);
    switch (behaviour) {
        case 0:  // Says nothing, and never reads.
            break;
        case 1:  // Ends its half at once.
            socket.shutdown_send();
            break;
        case 2:  // Garbage, then silence.
            send_all(socket, garbage);
            break;
        case 3:  // Garbage, then gone.
            send_all(socket, garbage);
            socket.close();
            break;
        case 4:  // A text that promises far more than comes.
            send_all(socket, joined({record_bytes(zem_send::msg_header{1, zem_send::type_text, 8, 200 << 20}),
                                     {garbage.data(), 1000}}));
            break;
        default: break;
    }
    return socket;
}

TEST(faults, garbage_and_silent_connections_on_every_port_stop_no_service_and_leave_nothing) {
    const live_source source("camera", 48);
    const app_receiver near({.address = source.address()});
    ASSERT_TRUE(comes_to_show(near, 48));
    const int descriptors = open_descriptor_count(), threads = thread_count();

    const platform::ipv4_endpoint ports[] = {{platform::loopback_address, 5961},
                                             {platform::make_address(192, 0, 2, 1), 5961},
                                             {platform::make_address(192, 0, 2, 1), discovery_server_port},
                                             {platform::loopback_address, discovery_server_port},
                                             relay_endpoint};
    {
        std::vector<platform::tcp_socket> hostile;
        for (int round = 0; round < 4; ++round) {
            for (const auto& port : ports) {
                for (int behaviour = 0; behaviour < 5; ++behaviour) {
                    hostile.push_back(hostile_connection(port, behaviour));
                    EXPECT_TRUE(hostile.back() || behaviour == 3) << platform::endpoint_text(port);
                }
            }
        }
        EXPECT_TRUE(keeps_showing(near, 48));
        EXPECT_TRUE(source.keeps_sending());
        // A new receiver, a finder that asks the discovery server, and one that hears through the relay.
        const app_receiver late({.address = "192.0.2.1:5961"});
        EXPECT_TRUE(comes_to_show(late, 48));
        EXPECT_EQ(child_process(on_host(2, {program_path("list_sources"), "1", "192.0.2.1"})).read_line(),
                  "host1 (camera) at 192.0.2.1:5961");
        EXPECT_EQ(child_process({program_path("list_sources"), "1"}).read_line(), "host1 (camera) at 192.0.2.1:5961");
    }
    EXPECT_TRUE(keeps_showing(near, 48));
    EXPECT_TRUE(eventually([&] { return open_descriptor_count() <= descriptors && thread_count() <= threads; }));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
