// Linux only: descriptors and threads are counted through /proc.

#include "fixture.h"
#include "platform/thread.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

using resources = served;

TEST_F(resources, no_descriptor_or_thread_is_left) {
    // A sanitizer starts a thread of its own beside the first one.
    std::thread([] {}).join();
    const int descriptors = open_descriptor_count(), threads = thread_count();
    {
        serve();
        EXPECT_GE(thread_count(), threads + platform::processor_count() - 1);
        dial();
        const raw_peer idle = dial(), stalled = dial();
        newest->send(flood());
        newest.reset();
        listening.reset();
    }
    EXPECT_EQ(open_descriptor_count(), descriptors);
    EXPECT_TRUE(eventually([&] { return thread_count() <= threads; }));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
