// The part of the trust in files that is the same on every system: what the answers of either system mean.
#include "platform/trusted_file.h"

#include <algorithm>

namespace Vellumcore::ZEM::platform {
namespace {

// The standard's numbers, the same on every system that has them.
constexpr uint32_t type_bits = 0170000;
constexpr uint32_t folder_type = 0040000;
constexpr uint32_t sticky = 01000;
constexpr uint32_t group_write = 0020;
constexpr uint32_t others_write = 0002;

// A group of which the owner is the one member, counting both the users whose primary group it is and those that it
// lists, as the private group that many systems give each user. A group without members is no such group: its
// entries are usually there for programs that run with it.
bool is_owners_alone(const posix_owner_and_mode& entry, const posix_group& group) {
    const auto is_owner = [&](const posix_user& user) { return user.id == entry.owner; };
    const auto owner_is_named = [&](const std::string& name) {
        return std::ranges::any_of(group.users,
                                   [&](const posix_user& user) { return is_owner(user) && user.name == name; });
    };
    // An owner whom the listed users do not include cannot be told from anybody else.
    if (!std::ranges::any_of(group.users, is_owner)) return false;
    bool has_member = !group.members.empty();
    for (const posix_user& user : group.users) {
        if (user.group != entry.group) continue;
        if (!is_owner(user)) return false;
        has_member = true;
    }
    return has_member && std::ranges::all_of(group.members, owner_is_named);
}

}  // namespace

std::string posix_doubt(const posix_owner_and_mode& entry, uint32_t user, const std::optional<posix_group>& group) {
    if (entry.owner != 0 && entry.owner != user) return "belongs to another user";
    // In a sticky folder others may add entries, but only an entry's owner, the folder's or root may remove or rename
    // it. What lies in it is then judged on its own.
    const bool sticky_folder = (entry.mode & type_bits) == folder_type && (entry.mode & sticky) != 0;
    if (sticky_folder) return {};
    const bool open = (entry.mode & others_write) != 0 ||
                      ((entry.mode & group_write) != 0 && !(group && is_owners_alone(entry, *group)));
    return open ? "may be written by its group or others" : "";
}

account account_of(std::string_view id, std::string_view user) {
    constexpr std::string_view administrators[] = {
        "S-1-5-18",                                                        // SYSTEM
        "S-1-5-32-544",                                                    // Administrators
        "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",  // TrustedInstaller
    };
    if (std::ranges::find(administrators, id) != std::end(administrators)) return account::administrator;
    return !user.empty() && id == user ? account::this_user : account::anyone_else;
}

std::string windows_doubt(account owner, std::span<const access_grant> grants, uint32_t rights) {
    if (owner == account::anyone_else) return "belongs to another user";
    const auto opens_it = [&](const access_grant& grant) {
        return grant.to == account::anyone_else && (grant.rights & rights) != 0;
    };
    if (std::ranges::any_of(grants, opens_it)) return "may be changed by other users";
    return {};
}

}  // namespace Vellumcore::ZEM::platform
