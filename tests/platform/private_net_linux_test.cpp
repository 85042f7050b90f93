// The network that every other test relies on. Linux only: it is made of Linux namespaces.

#include <gtest/gtest.h>

#include "platform/socket.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace platform;

TEST(private_net, has_no_way_out) {
    EXPECT_FALSE(tcp_socket::open().start_connect({make_address(198, 51, 100, 1), 80}));
}

TEST(private_net, joins_further_hosts) {
    const tcp_socket listener = tcp_socket::listen({any_address, 7000});
    for (const uint8_t number : {2, 3, 2}) {
        child_process guest(on_host(number, {"bash", "-c", "hostname; exec 3<>/dev/tcp/192.0.2.1/7000; read"}));
        EXPECT_EQ(guest.read_line(), "host" + std::to_string(number));
        ASSERT_EQ(wait_readable(listener, nullptr, patience), wait_result::ready);
        EXPECT_EQ(listener.accept().remote_endpoint().address, make_address(192, 0, 2, number));
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
