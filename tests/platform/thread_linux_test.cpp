// Linux only: no other system lets a thread inherit from the one that starts it.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "platform/thread.h"

namespace Vellumcore::ZEM::test {
namespace {

int own_processor_count() {
    cpu_set_t allowed{};
    sched_getaffinity(0, sizeof allowed, &allowed);
    return CPU_COUNT(&allowed);
}

void tie_to_this_processor() {
    cpu_set_t one{};
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
}

TEST(start_thread, passes_on_neither_the_processor_nor_the_priority_of_its_caller) {
    const int niceness = getpriority(PRIO_PROCESS, getpid());
    const int processors = own_processor_count();
    std::thread([&] {
        tie_to_this_processor();
        // These two are granted only with a privilege.
        platform::set_thread_priority(platform::thread_priority::above_normal);
        const sched_param real_time{1};
        sched_setscheduler(0, SCHED_FIFO, &real_time);

        platform::start_thread([&] {
            EXPECT_EQ(own_processor_count(), processors);
            EXPECT_GE(getpriority(PRIO_PROCESS, gettid()), std::min(niceness, 0));
            EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
        }).join();
    }).join();
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
