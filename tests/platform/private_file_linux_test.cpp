// Linux only, because it looks at permission bits and symbolic links.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/private_file.h"
#include "support/places.h"

namespace Vellumcore::ZEM::test {
namespace {

namespace fs = std::filesystem;

TEST(private_file, is_for_its_owner_only_and_follows_no_link) {
    const temporary_folder folder;
    const fs::path file = folder.path() / "file", link = folder.path() / "link";
    fs::create_symlink(file, link);
    EXPECT_FALSE(platform::private_file(link.c_str()).is_open());
    EXPECT_TRUE(platform::private_file(file.c_str()).is_open());
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
