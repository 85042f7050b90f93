// Names that the whole machine shares.
#include <gtest/gtest.h>

#include <future>
#include <optional>

#include "platform/machine_mutex.h"
#include "platform/name_reservation.h"
#include "support/waiting.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace platform;

// Takes machine-wide names and locks and tries them again while they are held and after their
// release. An optional holds each first owner, so that reset() can release it in the middle of a
// test.
TEST(machine_names, a_name_is_taken_for_as_long_as_it_is_reserved) {
    for (const std::string& name : {std::string("Cam"), std::string(200, 'x')}) {
        std::optional<name_reservation> first(name);
        EXPECT_FALSE(first->was_taken());
        EXPECT_TRUE(name_reservation(name).was_taken());
        // With 200 characters before it, the added "2" shows that long names are not cut to a
        // common beginning.
        EXPECT_FALSE(name_reservation(name + "2").was_taken());
        first.reset();
        EXPECT_FALSE(name_reservation(name).was_taken());
    }
}

TEST(machine_names, a_mutex_is_waited_for_but_not_for_ever) {
    // Every attempt runs on a thread of its own, because a system mutex may let the thread that
    // owns it in again.
    const auto try_elsewhere = [](std::chrono::milliseconds limit) {
        return std::async(std::launch::async, [limit] { return machine_mutex_lock("test", limit).owns_lock(); });
    };
    std::optional<machine_mutex_lock> held(std::in_place, "test", patience);
    auto patient = try_elsewhere(patience);
    EXPECT_FALSE(try_elsewhere(std::chrono::milliseconds(20)).get());
    held.reset();
    EXPECT_TRUE(patient.get());
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
