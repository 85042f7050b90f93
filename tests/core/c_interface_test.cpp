// The border of every export: how a C boolean is read, and what becomes of an exception.
#include "core/c_interface.h"

#include <gtest/gtest.h>

#include "zem/zem.h"

namespace Vellumcore::ZEM::test {
namespace {

TEST(c_interface, any_nonzero_byte_is_true) {
    ZEMlib_tally tally;
    store_le<uint16_t>(&tally, 0x0002);
    EXPECT_EQ(int{is_set(tally.on_program)}, 1);
    EXPECT_EQ(int{is_set(tally.on_preview)}, 0);
}

TEST(c_interface, an_exception_becomes_a_plain_failure) {
    EXPECT_EQ(guarded([]() -> const char* { throw std::bad_alloc(); }), nullptr);
    EXPECT_EQ(guarded([] { return 3; }), 3);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
