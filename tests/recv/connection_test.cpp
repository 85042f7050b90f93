// What a connection tells its callbacks about the source while a sender routes it elsewhere.

#include <gmock/gmock.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "recv/recv_connection.h"
#include "recv/source_address.h"
#include "support/scripted_sender.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace Receive;

// Takes no frames, and keeps each report of the connection.
class connection_reports final : public ZEM_recv_callbacks {
public:
    void* alloc_video(const recv_video_info*, uint32_t*, uint32_t*, void**) override { return nullptr; }
    void* alloc_audio(const recv_audio_info*, uint32_t*, uint32_t*, void**) override { return nullptr; }
    void* alloc_metadata(const recv_metadata_info*, char**) override { return nullptr; }
    void on_video(void*, bool, const recv_video_info*) override {}
    void on_audio(void*, bool, const recv_audio_info*) override {}
    void on_metadata(void*, bool, const recv_metadata_info*) override {}

    void on_connection_changed(bool connected) override {
        const std::lock_guard lock(mutex_);
        reports_.push_back(connected);
    }

    std::vector<bool> reports() {
        const std::lock_guard lock(mutex_);
        return reports_;
    }

    [[nodiscard]] bool has_connected(std::ptrdiff_t times) {
        return eventually([&] { return std::ranges::count(reports(), true) == times; });
    }

private:
    std::mutex mutex_;
    std::vector<bool> reports_;
};

std::string routing_to(const scripted_sender& target) {
    return R"(<zem_routing name="" ip=")" + target.address() + R"("/>)";
}

TEST(recv_connection, a_route_that_moves_on_reports_only_the_first_source_as_left) {
    const scripted_sender router, first, second;
    const source_resolver resolver;
    connection_reports callbacks;
    recv_connection connection({{"", router.address()}, &callbacks, 1}, *parse_host_port(router.address()), resolver);
    connection.start();

    const accepted_receiver at_router(router.accept());
    ASSERT_TRUE(callbacks.has_connected(1));
    at_router.send_text(routing_to(first));
    const accepted_receiver at_first(first.accept());
    ASSERT_TRUE(callbacks.has_connected(2));
    at_router.send_text(routing_to(second));
    const accepted_receiver at_second(second.accept());
    ASSERT_TRUE(callbacks.has_connected(3));
    EXPECT_THAT(callbacks.reports(), testing::ElementsAre(true, false, true, true));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
