// The entry point of every test program.

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    // The flag is known only after InitGoogleMock has read the arguments. Listing runs no test, so
    // it needs no private network.
    if (!GTEST_FLAG_GET(list_tests) && !std::getenv("ZEM_PRIVATE_NET")) {
        std::fprintf(stderr, "Tests multicast and take fixed ports. Run: scripts/private-net %s\n", argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
