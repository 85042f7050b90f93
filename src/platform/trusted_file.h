// Files that name code for the process to run, or are that code, and so must not be open to change by just anybody.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vellumcore::ZEM::platform {

struct trusted_file {
    // What to open in the file's place: on Linux its path without links. Empty unless the file exists and passes.
    std::filesystem::path path;
    // Why it does not pass, after the path of what fails. Empty when it does, and when there is no such file.
    std::string doubt;
};

// On Linux the file and every folder above it must be root's or the process user's, and writable by nobody else: only
// a folder with the sticky bit may let others add what is then theirs, and only a group that has its owner as its one
// member may write. On Windows the file's owner must administer the machine or be the process's user, and its access
// list may let nobody else write it, delete it or change its permissions or owner. A relative path does not exist.
trusted_file check_trust(const std::filesystem::path& file);

// As check_trust, for a library that is to be loaded. Windows looks for what the library needs in its folder first, so
// there the folder must also be owned as the file is, and let nobody else add a file or take one away. On Linux every
// folder above is judged anyway.
trusted_file check_library_trust(const std::filesystem::path& file);

// The decisions, as plain functions of what the system says, so that both systems' rules can be tested on either.

// What stat() says of a file or folder: its owner and group, and its type and permission bits as the standard numbers
// them.
struct posix_owner_and_mode {
    uint32_t owner;
    uint32_t group;
    uint32_t mode;
};

// A user as the user database lists it.
struct posix_user {
    uint32_t id;
    uint32_t group;  // Its primary group.
    std::string name;
};

// What the user database says of an entry's group: the names that the group lists as its members, and every user
// that the database lists.
struct posix_group {
    std::vector<std::string> members;
    std::vector<posix_user> users;
};

// Empty when only root or `user` can change the entry, otherwise why not. `group` matters only when the entry's group
// may write it; it is empty when the database cannot be read or has no such group.
std::string posix_doubt(const posix_owner_and_mode& entry, uint32_t user, const std::optional<posix_group>& group = {});

// An account as far as trust goes.
enum class account { administrator, this_user, anyone_else };

// SYSTEM, Administrators and TrustedInstaller administer the machine. Both are security identifiers as text.
account account_of(std::string_view id, std::string_view user);

// One entry of an access list that allows something.
struct access_grant {
    account to;
    uint32_t rights;
};

// Write data, append data, delete a folder's entries, delete, change permissions, change owner, the maximum allowed,
// all, and write, in Windows' numbers.
constexpr uint32_t changing_rights =
    0x2 | 0x4 | 0x40 | 0x10000 | 0x40000 | 0x80000 | 0x2000000 | 0x10000000 | 0x40000000;

// The same for a folder, where writing data is adding a file, and appending data is adding a folder: harmless, since
// no library is looked for in a folder below its own.
constexpr uint32_t folder_changing_rights = changing_rights & ~0x4U;

// Empty when the owner is trusted and the list grants none of `rights` to anybody else, otherwise why not.
std::string windows_doubt(account owner, std::span<const access_grant> grants, uint32_t rights = changing_rights);

}  // namespace Vellumcore::ZEM::platform
