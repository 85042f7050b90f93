// Judging real files by their owners and access lists, as far as Wine shows them: it derives both from the file's Unix
// owner and mode, so that its files are the process user's and only a file open to others' writing has a grant to
// Everyone that counts. Other owners and the lists that Windows itself keeps are judged in trusted_file_test.cpp.
#include "platform/trusted_file.h"

#include <gtest/gtest.h>

#include "support/file_access.h"
#include "support/places.h"

namespace Vellumcore::ZEM::platform {
namespace {

class trusted_file_on_disk : public testing::Test {
protected:
    void SetUp() override { place.write("inner/plugin.dll", "code"); }

    const test::temporary_folder place;
    const std::filesystem::path file = place.path() / "inner/plugin.dll";
};

TEST_F(trusted_file_on_disk, passes_the_users_files_until_everybody_may_write_them) {
    EXPECT_EQ(check_trust(file).doubt, "");
    EXPECT_EQ(check_trust(file).path, file);

    test::let_everybody_write(file);
    const trusted_file checked = check_trust(file);
    EXPECT_EQ(checked.path, "");
    EXPECT_EQ(checked.doubt, file.string() + " may be changed by other users");
}

TEST_F(trusted_file_on_disk, passes_a_library_only_in_a_folder_where_nobody_else_may_add_a_file) {
    EXPECT_EQ(check_library_trust(file).doubt, "");
    EXPECT_EQ(check_library_trust(file).path, file);

    test::let_everybody_write(file.parent_path());
    EXPECT_EQ(check_trust(file).doubt, "");
    const trusted_file checked = check_library_trust(file);
    EXPECT_EQ(checked.path, "");
    EXPECT_EQ(checked.doubt, file.parent_path().string() + " may be changed by other users");
    // The folder above is not judged.
    place.write("inner/deeper/plugin.dll", "code");
    EXPECT_EQ(check_library_trust(place.path() / "inner/deeper/plugin.dll").doubt, "");
}

TEST_F(trusted_file_on_disk, has_nothing_to_say_of_what_is_not_there) {
    for (const std::filesystem::path& missing : {place.path() / "missing.dll", place.path() / "missing/plugin.dll",
                                                 std::filesystem::path("plugin.dll"), std::filesystem::path()}) {
        for (const trusted_file& checked : {check_trust(missing), check_library_trust(missing)}) {
            EXPECT_EQ(checked.path, "") << missing;
            EXPECT_EQ(checked.doubt, "") << missing;
        }
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::platform
