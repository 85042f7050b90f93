// What either system's answers about a file mean for trusting it, on every system.
#include "platform/trusted_file.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(posix_doubt({owner, mode}, user).empty(), trusted) << owner << ' ' << std::oct << mode;
    }
    EXPECT_EQ(posix_doubt({1001, file | 0644}, user), "belongs to another user");
    EXPECT_EQ(posix_doubt({0, file | 0646}, user), "may be written by its group or others");
    EXPECT_EQ(posix_doubt({0, file | 0644}, 0), "");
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

}  // namespace
}  // namespace Vellumcore::ZEM::platform
