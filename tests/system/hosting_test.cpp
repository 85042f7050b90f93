// However a host loads, unloads or leaves the library, it neither hangs nor crashes.

#include <gtest/gtest.h>

#include "support/places.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

class a_host : public testing::TestWithParam<const char*> {};

TEST_P(a_host, ends_well) {
    child_process host({program_path("host_application"), GetParam()});
    EXPECT_EQ(host.read_line(), "done");
    EXPECT_EQ(host.wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(hosting, a_host,
                         testing::Values("reload", "exit_while_live", "unload_while_live",
                                         "destroy_from_a_library_at_exit"),
                         [](const auto& test) { return test.param; });

}  // namespace
}  // namespace Vellumcore::ZEM::test
