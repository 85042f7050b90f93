// How the answers of Windows Sockets are read, where Wine answers otherwise than Windows.
#include <gtest/gtest.h>

#include "platform/windows/native_socket.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace platform;

TEST(windows_sockets, a_port_that_windows_keeps_back_is_denied_not_in_use) {
    using enum port_refusal;
    const std::pair<int, port_refusal> cases[] = {
        {WSAEADDRINUSE, in_use},
        {WSAEACCES, denied},
        {WSAEADDRNOTAVAIL, other},
        {WSAENOBUFS, other},
    };
    for (const auto& [error, refusal] : cases) EXPECT_EQ(refusal_of(error), refusal) << error;
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
