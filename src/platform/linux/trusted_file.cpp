// Who could have changed a file on Linux: its owner, group and mode, and those of every folder above it.
#include "platform/trusted_file.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace Vellumcore::ZEM::platform {
namespace {

// Calls a reentrant look-up of the user database, with a buffer for its answer that grows until the answer fits.
// Returns the look-up's error.
template <class Lookup>
int with_room(std::vector<char>& buffer, Lookup lookup) {
    for (buffer.resize(16384);; buffer.resize(buffer.size() * 2)) {
        const int error = lookup(buffer.data(), buffer.size());
        if (error != ERANGE || buffer.size() > (1U << 24)) return error;
    }
}

// Every user that the system's name service lists, from /etc or a network directory alike. Empty when it fails.
std::optional<std::vector<posix_user>> listed_users() {
    std::vector<posix_user> users;
    std::vector<char> buffer;
    setpwent();
    int error = 0;
    for (;;) {
        passwd record{};
        passwd* found = nullptr;
        error = with_room(buffer, [&](char* room, size_t size) { return getpwent_r(&record, room, size, &found); });
        if (error != 0 || !found) break;
        users.push_back({found->pw_uid, found->pw_gid, found->pw_name});
    }
    endpwent();
    // The end of the list is reported as ENOENT.
    if (error != 0 && error != ENOENT) return {};
    return users;
}

std::optional<std::vector<std::string>> members_of(gid_t id) {
    group record{};
    group* found = nullptr;
    std::vector<char> buffer;
    if (with_room(buffer, [&](char* room, size_t size) { return getgrgid_r(id, &record, room, size, &found); }) != 0 ||
        !found) {
        return {};
    }
    std::vector<std::string> members;
    for (char** name = found->gr_mem; *name; ++name) members.emplace_back(*name);
    return members;
}

}  // namespace

trusted_file check_trust(const std::filesystem::path& file) {
    if (!file.is_absolute()) return {};
    // The path to open is the one that was judged: no link along it can be pointed elsewhere in between, because only
    // the trusted can change the folders that hold them.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(file, error);
    if (error) return {};
    // The user database is read only for what a group may write, and then once.
    bool users_read = false;
    std::optional<std::vector<posix_user>> users;
    for (std::filesystem::path entry = real;; entry = entry.parent_path()) {
        struct stat facts {};
        if (stat(entry.c_str(), &facts) != 0) return {{}, entry.string() + " cannot be examined"};
        std::optional<posix_group> group;
        if ((facts.st_mode & S_IWGRP) != 0) {
            if (!std::exchange(users_read, true)) users = listed_users();
            std::optional<std::vector<std::string>> members = members_of(facts.st_gid);
            if (users && members) group = posix_group{std::move(*members), *users};
        }
        if (std::string doubt = posix_doubt({facts.st_uid, facts.st_gid, facts.st_mode}, geteuid(), group);
            !doubt.empty()) {
            return {{}, entry.string() + ' ' + doubt};
        }
        if (entry == entry.root_path()) return {real, {}};
    }
}

trusted_file check_library_trust(const std::filesystem::path& file) {
    return check_trust(file);
}

}  // namespace Vellumcore::ZEM::platform
