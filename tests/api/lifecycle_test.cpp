// What initialising the library holds: one reference on the receive service for each success, until its destroy.
#include <gtest/gtest.h>

#include <memory>

#include "recv/recv_service.h"
#include "support/cpu_levels.h"
#include "zem/zem.h"

namespace Vellumcore::ZEM::test {
namespace {

using Receive::recv_service;

// The service that is alive now, without keeping it so.
std::weak_ptr<recv_service> living_service() {
    return recv_service::acquire();
}

TEST(lifecycle, each_initialisation_keeps_the_receive_service_until_its_own_destroy) {
    ASSERT_TRUE(ZEMlib_initialize());
    ASSERT_TRUE(ZEMlib_initialize());
    const std::weak_ptr<recv_service> service = living_service();
    ASSERT_FALSE(service.expired());

    ZEMlib_destroy();
    EXPECT_FALSE(service.expired());
    EXPECT_EQ(recv_service::acquire(), service.lock());
    ZEMlib_destroy();
    EXPECT_TRUE(service.expired());

    // One destroy too many has nothing to give back, and the next initialisation holds a service again.
    ZEMlib_destroy();
    ASSERT_TRUE(ZEMlib_initialize());
    EXPECT_FALSE(living_service().expired());
    ZEMlib_destroy();
    EXPECT_TRUE(living_service().expired());
}

TEST(lifecycle, refuses_a_processor_without_ssse3_and_holds_nothing_then) {
    {
        const scoped_cpu_cap cap(cpu_level::unsupported);
        EXPECT_FALSE(ZEMlib_is_supported_CPU());
        EXPECT_FALSE(ZEMlib_initialize());
        EXPECT_TRUE(living_service().expired());
        ZEMlib_destroy();
    }
    EXPECT_TRUE(ZEMlib_is_supported_CPU());
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
