// The thread behind the coders and the control bridge.

#include "send/job_thread.h"

#include <gmock/gmock.h>

#include <atomic>
#include <stdexcept>

#include "support/waiting.h"

namespace Vellumcore::ZEM::test {
namespace {

std::atomic<int> ended_threads{0};

struct thread_witness {
    ~thread_witness() { ++ended_threads; }
};

TEST(job_thread, ends_when_idle_starts_again_and_finishes_its_queue) {
    std::vector<int> done;
    const auto work = [&](int job) {
        thread_local const thread_witness witness;
        if (job == 3) throw std::bad_alloc();
        done.push_back(job);
    };
    {
        job_thread<int> worker("test", work, std::chrono::milliseconds(5));
        worker.push(1);
        ASSERT_TRUE(eventually([] { return ended_threads > 0; }));
        for (int job = 2; job <= 5; ++job) worker.push(job);
    }
    EXPECT_THAT(done, testing::ElementsAre(1, 2, 4, 5));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
