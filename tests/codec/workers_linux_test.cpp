// Linux only: threads are kept from starting by a default stack size that cannot be had.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <vector>

#include "codec/front/workers.h"

namespace Vellumcore::ZEM::test {
namespace {

TEST(codec_workers, leave_the_slices_to_the_caller_when_they_cannot_start) {
    pthread_attr_t usual, impossible;
    pthread_getattr_default_np(&usual);
    pthread_attr_init(&impossible);
    pthread_attr_setstacksize(&impossible, size_t{1} << 60);
    pthread_setattr_default_np(&impossible);
    KvxWorkers workers;
    workers.start();
    pthread_setattr_default_np(&usual);
    pthread_attr_destroy(&impossible);
    pthread_attr_destroy(&usual);

    ASSERT_FALSE(workers.threaded());
    std::vector<int> slices;
    workers.run([&](int slice) { slices.push_back(slice); });
    EXPECT_THAT(slices, testing::ElementsAre(0, 1, 2, 3));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
