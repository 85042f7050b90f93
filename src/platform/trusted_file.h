// Files that name code for the process to run, or are that code, and so must not be open to change by just anybody.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace Vellumcore::ZEM::platform {

struct trusted_file {
    // What to open in the file's place: on Linux its path without links. Empty unless the file exists and passes.
    std::filesystem::path path;
    // Why it does not pass, after the path of what fails. Empty when it does, and when there is no such file.
    std::string doubt;
};

// On Linux the file and every folder above it must be root's or the process user's, and writable by nobody else: only
// a folder with the sticky bit may let others add what is then theirs. On Windows the file's owner must administer
// the machine or be the process's user, and its access list may let nobody else write it, delete it or change its
// permissions or owner. A relative path does not exist.
trusted_file check_trust(const std::filesystem::path& file);

// The decisions, as plain functions of what the system says, so that both systems' rules can be tested on either.

// What stat() says of a file or folder: its owner, and its type and permission bits as the standard numbers them.
struct posix_owner_and_mode {
    uint32_t owner;
    uint32_t mode;
};

// Empty when only root or `user` can change the entry, otherwise why not.
std::string posix_doubt(const posix_owner_and_mode& entry, uint32_t user);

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

// Empty when the owner is trusted and the list grants no changing right to anybody else, otherwise why not.
std::string windows_doubt(account owner, std::span<const access_grant> grants);

}  // namespace Vellumcore::ZEM::platform
