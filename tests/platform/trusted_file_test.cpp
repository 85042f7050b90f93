// What either system's answers about a file mean for trusting it, on every system.
#include "platform/trusted_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace Vellumcore::ZEM::platform {
namespace {

constexpr uint32_t user = 1000;
constexpr uint32_t file = 0100000;
constexpr uint32_t folder = 0040000;

TEST(trusted_file, posix_entries_must_be_roots_or_the_users_and_closed_to_others) {
    const struct {
        uint32_t owner;
        uint32_t mode;
        bool trusted;
    } cases[] = {
        // Root's or the user's, and closed to others. Like /tmp, a sticky folder may let others add what is theirs.
        {0, file | 0644, true},
        {user, file | 0755, true},
        {user, file | 0600, true},
        {0, folder | 0755, true},
        {0, folder | 01777, true},
        {0, folder | 01775, true},
        {user, folder | 01733, true},
        // Another user's, even a sticky folder, whose owner may take away what lies in it.
        {1001, file | 0644, false},
        {1001, folder | 0755, false},
        {1001, folder | 01777, false},
        // Open to the group or to others. The sticky bit means nothing on a file.
        {0, file | 0664, false},
        {0, file | 0646, false},
        {user, file | 0622, false},
        {0, file | 01666, false},
        {0, folder | 0775, false},
        {0, folder | 0757, false},
    };
    for (const auto& [owner, mode, trusted] : cases) {
        EXPECT_EQ(posix_doubt({owner, 0, mode}, user).empty(), trusted) << owner << ' ' << std::oct << mode;
    }
    EXPECT_EQ(posix_doubt({1001, 0, file | 0644}, user), "belongs to another user");
    EXPECT_EQ(posix_doubt({0, 0, file | 0646}, user), "may be written by its group or others");
    EXPECT_EQ(posix_doubt({0, 0, file | 0644}, 0), "");
}

TEST(trusted_file, a_group_may_write_when_its_owner_is_its_only_member) {
    // The user has a private group of the same number, as most systems give each user; others share "users".
    const std::vector<posix_user> users = {
        {0, 0, "root"}, {user, user, "ana"}, {1001, 100, "ben"}, {1002, 100, "cai"}, {65534, 65534, "nobody"}};
    const auto with = [&](std::vector<posix_user> more) {
        more.insert(more.begin(), users.begin(), users.end());
        return more;
    };
    const struct {
        const char* what;
        uint32_t owner;
        uint32_t group;
        uint32_t mode;
        std::optional<posix_group> facts;
        bool trusted;
    } cases[] = {
        // The owner is the one member: by its primary group, by the group's list, or both.
        {"private", user, user, file | 0664, posix_group{{}, users}, true},
        {"private folder", user, user, folder | 0775, posix_group{{}, users}, true},
        {"private and listed", user, user, file | 0664, posix_group{{"ana"}, users}, true},
        {"listed alone", user, 2000, file | 0664, posix_group{{"ana", "ana"}, users}, true},
        {"root's", 0, 0, folder | 0775, posix_group{{}, users}, true},
        {"owner under two names", user, 2000, file | 0664, posix_group{{"ann"}, with({{user, user, "ann"}})}, true},
        // A second member either way, or none at all.
        {"another listed", user, user, file | 0664, posix_group{{"ben"}, users}, false},
        {"a name of nobody's", user, user, file | 0664, posix_group{{"dan"}, users}, false},
        {"another's primary", user, user, file | 0664, posix_group{{}, with({{1003, user, "dan"}})}, false},
        {"shared", user, 100, file | 0664, posix_group{{}, users}, false},
        {"shared, listing the owner", user, 100, file | 0664, posix_group{{"ana"}, users}, false},
        {"nogroup", 0, 65534, folder | 0775, posix_group{{}, users}, false},
        {"no members", user, 2000, file | 0664, posix_group{{}, users}, false},
        // What the database cannot name, or will not say.
        {"an owner it does not list", user, user, file | 0664, posix_group{{"ana"}, {{1001, user, "ben"}}}, false},
        {"a group it does not know", user, user, file | 0664, std::nullopt, false},
        {"nothing listed", user, user, file | 0664, posix_group{}, false},
        // Others, and another user's entries, are refused as before.
        {"others too", user, user, file | 0666, posix_group{{}, users}, false},
        {"another user's", 1001, 100, file | 0664, posix_group{{}, users}, false},
    };
    for (const auto& [what, owner, group, mode, facts, trusted] : cases) {
        EXPECT_EQ(posix_doubt({owner, group, mode}, user, facts).empty(), trusted) << what;
    }
    EXPECT_EQ(posix_doubt({user, user, file | 0664}, user, posix_group{{"ben"}, users}),
              "may be written by its group or others");
}

TEST(trusted_file, windows_accounts_are_known_by_their_identifiers) {
    const std::string me = "S-1-5-21-1-2-3-1001";
    EXPECT_EQ(account_of("S-1-5-18", me), account::administrator);
    EXPECT_EQ(account_of("S-1-5-32-544", me), account::administrator);
    EXPECT_EQ(account_of("S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", me), account::administrator);
    EXPECT_EQ(account_of(me, me), account::this_user);
    for (const char* other :
         {"S-1-5-21-1-2-3-1002", "S-1-5-32-545", "S-1-5-11", "S-1-1-0", "S-1-3-0", "S-1-5-32-54", "S-1-5-180", ""}) {
        EXPECT_EQ(account_of(other, me), account::anyone_else) << other;
    }
    EXPECT_EQ(account_of("", ""), account::anyone_else);
}

TEST(trusted_file, windows_files_must_be_owned_by_the_trusted_and_changeable_by_nobody_else) {
    // As an installer leaves a file: full control for the administrators and its owner, reading for users.
    const std::vector<access_grant> installed = {
        {account::administrator, 0x1F01FF}, {account::this_user, 0x1F01FF}, {account::anyone_else, 0x1200A9}};
    EXPECT_EQ(windows_doubt(account::administrator, installed), "");
    EXPECT_EQ(windows_doubt(account::this_user, installed), "");
    EXPECT_EQ(windows_doubt(account::administrator, {}), "");
    EXPECT_EQ(windows_doubt(account::anyone_else, installed), "belongs to another user");
    EXPECT_EQ(windows_doubt(account::anyone_else, {}), "belongs to another user");

    // Each right that lets somebody else replace the code, or give himself the right to.
    for (const uint32_t right :
         {0x2U, 0x4U, 0x40U, 0x10000U, 0x40000U, 0x80000U, 0x2000000U, 0x10000000U, 0x40000000U}) {
        std::vector<access_grant> grants = installed;
        grants.push_back({account::anyone_else, right | 0x1200A9});
        EXPECT_EQ(windows_doubt(account::administrator, grants), "may be changed by other users") << std::hex << right;
    }
    // Reading, running, and writing attributes or extended attributes change no code.
    for (const uint32_t right : {0x1U, 0x8U, 0x20U, 0x80U, 0x10U, 0x100U, 0x20000U, 0x100000U, 0x80000000U}) {
        EXPECT_EQ(windows_doubt(account::this_user, {{{account::anyone_else, right}}}), "") << std::hex << right;
    }
}

TEST(trusted_file, windows_library_folders_must_let_nobody_else_add_or_take_away_a_file) {
    const struct {
        uint32_t right;
        bool trusted;
    } cases[] = {
        // Adding a file, deleting an entry or the folder, changing permissions or owner, and the generic rights.
        {0x2, false},
        {0x40, false},
        {0x10000, false},
        {0x40000, false},
        {0x80000, false},
        {0x2000000, false},
        {0x10000000, false},
        {0x40000000, false},
        // Adding a folder, where no library is looked for; listing, reading, traversing, writing attributes.
        {0x4, true},
        {0x1, true},
        {0x8, true},
        {0x20, true},
        {0x80, true},
        {0x100, true},
        {0x1200A9, true},
        {0x80000000, true},
    };
    for (const auto& [right, trusted] : cases) {
        const std::vector<access_grant> grants = {{account::administrator, 0x1F01FF}, {account::anyone_else, right}};
        EXPECT_EQ(windows_doubt(account::administrator, grants, folder_changing_rights).empty(), trusted)
            << std::hex << right;
    }
    // What %ProgramData% hands down to a folder made in it: users may read, and also add files and folders and write
    // attributes.
    const std::vector<access_grant> program_data = {
        {account::administrator, 0x1F01FF}, {account::anyone_else, 0x1200A9}, {account::anyone_else, 0x116}};
    EXPECT_EQ(windows_doubt(account::administrator, program_data, folder_changing_rights),
              "may be changed by other users");
    EXPECT_EQ(windows_doubt(account::anyone_else, {}, folder_changing_rights), "belongs to another user");
}

}  // namespace
}  // namespace Vellumcore::ZEM::platform
