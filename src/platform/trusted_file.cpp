// The part of the trust in files that is the same on every system: what the answers of either system mean.
#include "platform/trusted_file.h"

#include <algorithm>

namespace Vellumcore::ZEM::platform {
namespace {

// The standard's numbers, the same on every system that has them.
constexpr uint32_t type_bits = 0170000;
constexpr uint32_t folder_type = 0040000;
constexpr uint32_t sticky = 01000;
constexpr uint32_t group_or_others_write = 0020 | 0002;

}  // namespace

std::string posix_doubt(const posix_owner_and_mode& entry, uint32_t user) {
    if (entry.owner != 0 && entry.owner != user) return "belongs to another user";
    // In a sticky folder others may add entries, but only an entry's owner, the folder's or root may remove or rename
    // it. What lies in it is then judged on its own.
    const bool sticky_folder = (entry.mode & type_bits) == folder_type && (entry.mode & sticky) != 0;
    if ((entry.mode & group_or_others_write) != 0 && !sticky_folder) return "may be written by its group or others";
    return {};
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

std::string windows_doubt(account owner, std::span<const access_grant> grants) {
    if (owner == account::anyone_else) return "belongs to another user";
    const auto opens_it = [](const access_grant& grant) {
        return grant.to == account::anyone_else && (grant.rights & changing_rights) != 0;
    };
    if (std::ranges::any_of(grants, opens_it)) return "may be changed by other users";
    return {};
}

}  // namespace Vellumcore::ZEM::platform
