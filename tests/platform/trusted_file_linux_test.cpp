// Judging real files by their owners and modes, and those of the folders above them.
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/trusted_file.h"
#include "support/places.h"

namespace Vellumcore::ZEM::platform {
namespace {

namespace fs = std::filesystem;

class trusted_file_on_disk : public testing::Test {
protected:
    void SetUp() override {
        place.write("inner/plugin.so", "code");
        fs::create_directory_symlink(place.path() / "inner", place.path() / "link");
    }

    fs::path path(const fs::path& relative) const { return relative.empty() ? place.path() : place.path() / relative; }
    std::string open_to_others(const char* entry) const {
        return path(entry).string() + " may be written by its group or others";
    }
    static void set_mode(const fs::path& entry, int mode) { fs::permissions(entry, static_cast<fs::perms>(mode)); }

    const test::temporary_folder place;
};

TEST_F(trusted_file_on_disk, passes_files_that_only_root_or_the_user_can_change) {
    EXPECT_EQ(check_trust(path("inner/plugin.so")).doubt, "");
    EXPECT_EQ(check_trust(path("inner/plugin.so")).path, path("inner/plugin.so"));
    // What passes is the file itself, with its path as it really is.
    EXPECT_EQ(check_trust(path("link/plugin.so")).path, path("inner/plugin.so"));
    EXPECT_EQ(check_trust(path("link/../inner/./plugin.so")).path, path("inner/plugin.so"));

    // Like /tmp: others may add files, but not take away or rename those of others.
    set_mode(path("inner"), 01777);
    EXPECT_EQ(check_trust(path("inner/plugin.so")).doubt, "");
}

TEST_F(trusted_file_on_disk, names_what_others_could_write) {
    const struct {
        const char* entry;
        int mode;
    } cases[] = {{"inner/plugin.so", 0646}, {"inner/plugin.so", 0666}, {"inner", 0757}, {"", 0777}};
    for (const auto& [entry, mode] : cases) {
        const fs::perms before = fs::status(path(entry)).permissions();
        set_mode(path(entry), mode);
        for (const char* reached_through : {"inner/plugin.so", "link/plugin.so"}) {
            const trusted_file checked = check_trust(path(reached_through));
            EXPECT_EQ(checked.path, "") << entry << ' ' << reached_through;
            EXPECT_EQ(checked.doubt, open_to_others(entry)) << entry << ' ' << reached_through;
        }
        fs::permissions(path(entry), before);
    }
    // A sticky folder opens only itself: what lies in it must still be closed.
    set_mode(path("inner"), 01777);
    set_mode(path("inner/plugin.so"), 0666);
    EXPECT_NE(check_trust(path("inner/plugin.so")).doubt, "");
}

TEST_F(trusted_file_on_disk, follows_links_to_what_they_reach) {
    const test::temporary_folder open;
    open.write("plugin.so", "code");
    set_mode(open.path(), 0777);
    fs::create_symlink(open.path() / "plugin.so", path("inner/elsewhere.so"));
    EXPECT_EQ(check_trust(path("inner/elsewhere.so")).doubt,
              open.path().string() + " may be written by its group or others");
}

TEST_F(trusted_file_on_disk, has_nothing_to_say_of_what_is_not_there) {
    const fs::path before = fs::current_path();
    fs::current_path(place.path());
    for (const fs::path& missing : {path("inner/missing.so"), path("missing/plugin.so"), fs::path("inner/plugin.so"),
                                    fs::path("plugin.so"), fs::path()}) {
        const trusted_file checked = check_trust(missing);
        EXPECT_EQ(checked.path, "") << missing;
        EXPECT_EQ(checked.doubt, "") << missing;
    }
    fs::current_path(before);
}

TEST_F(trusted_file_on_disk, lets_a_private_group_write_but_not_nogroup) {
    // What the test makes has the process's group. Root's is root's alone, on the systems that the tests run on and in
    // a namespace that maps root.
    if (getegid() != 0) GTEST_SKIP() << "needs the group of root, whose only member it is";
    set_mode(path("inner"), 0775);
    set_mode(path("inner/plugin.so"), 0664);
    EXPECT_EQ(check_trust(path("link/plugin.so")).doubt, "");

    // Its members are the users whose primary group it is, such as nobody.
    const group* nogroup = getgrnam("nogroup");
    if (!nogroup || geteuid() != 0 || chown(path("inner").c_str(), -1, nogroup->gr_gid) != 0) {
        GTEST_SKIP() << "needs root outside a user namespace, and the group nogroup";
    }
    EXPECT_EQ(check_trust(path("link/plugin.so")).doubt, open_to_others("inner"));
}

TEST_F(trusted_file_on_disk, refuses_what_another_user_owns) {
    // Inside a user namespace that maps root alone, no other owner can be given.
    if (geteuid() != 0 || chown(path("inner").c_str(), 4321, -1) != 0) {
        GTEST_SKIP() << "needs root outside a user namespace, to give files to another user";
    }
    chown(path("inner").c_str(), 0, -1);
    for (const char* entry : {"inner/plugin.so", "inner", ""}) {
        ASSERT_EQ(chown(path(entry).c_str(), 4321, -1), 0);
        EXPECT_EQ(check_trust(path("link/plugin.so")).doubt, path(entry).string() + " belongs to another user")
            << entry;
        ASSERT_EQ(chown(path(entry).c_str(), 0, -1), 0);
    }
    ASSERT_EQ(chown(path("inner/plugin.so").c_str(), 4321, -1), 0);
    set_mode(path("inner"), 01777);
    EXPECT_NE(check_trust(path("inner/plugin.so")).doubt, "");
}

}  // namespace
}  // namespace Vellumcore::ZEM::platform
