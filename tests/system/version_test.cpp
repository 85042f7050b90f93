// The version text, which applications compare.
#include <gtest/gtest.h>

extern "C" const char* version_from_c();

TEST(version, is_the_fixed_text) {
    EXPECT_STREQ(version_from_c(), "ZEM SDK WIN64 09:01:29 May 18 2017 2.5.0.4");
}
