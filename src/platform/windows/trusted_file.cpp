// Who could have changed a file on Windows, or the folder of a library: its owner, and what its access list allows
// to whom.
#include "platform/trusted_file.h"

#include <optional>
#include <vector>

#include "platform/windows/system.h"
// After the system's other headers, which they need.
#include <aclapi.h>
#include <sddl.h>

namespace Vellumcore::ZEM::platform {
namespace {

static_assert(changing_rights == (FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                  WRITE_OWNER | MAXIMUM_ALLOWED | GENERIC_ALL | GENERIC_WRITE));
static_assert(folder_changing_rights == (FILE_ADD_FILE | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER |
                                         MAXIMUM_ALLOWED | GENERIC_ALL | GENERIC_WRITE));

template <class Resource>
using local_memory = std::unique_ptr<Resource, decltype(&LocalFree)>;

std::string id_text(PSID id) {
    char* text = nullptr;
    if (!id || !ConvertSidToStringSidA(id, &text)) return {};
    return local_memory<char>(text, LocalFree).get();
}

// Denials are left out, so that a file counts as open to at least as many as may really change it.
std::vector<access_grant> grants_of(ACL* list, const std::string& user) {
    // Without a list, everybody may do everything.
    if (!list) return {{account::anyone_else, changing_rights}};
    std::vector<access_grant> grants;
    for (DWORD index = 0; index < list->AceCount; ++index) {
        ACE_HEADER* entry = nullptr;
        if (!GetAce(list, index, reinterpret_cast<void**>(&entry))) return {{account::anyone_else, changing_rights}};
        // Such an entry is only handed down to what is made inside a folder.
        if (entry->AceFlags & INHERIT_ONLY_ACE) continue;
        // Every entry has its rights right after its header.
        const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(entry);
        switch (entry->AceType) {
            case ACCESS_ALLOWED_ACE_TYPE:
            case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
                grants.push_back({account_of(id_text(const_cast<DWORD*>(&allowed->SidStart)), user), allowed->Mask});
                break;
            case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
            case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
            case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
                // Whom these name lies behind further fields. Counted as anybody.
                grants.push_back({account::anyone_else, allowed->Mask});
                break;
            default: break;
        }
    }
    return grants;
}

// What keeps the entry from passing, after its path; empty when nothing does, and nothing when there is no such entry.
std::optional<std::string> doubt_of(const std::filesystem::path& entry, uint32_t rights) {
    const std::wstring name = std::filesystem::path(entry).make_preferred().wstring();
    PSID owner = nullptr;
    ACL* list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD result =
        GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &list, nullptr, &descriptor);
    if (result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND) return {};
    const std::u8string text = entry.u8string();
    std::string shown(text.begin(), text.end());
    if (result != ERROR_SUCCESS) return shown + " cannot be examined";
    const local_memory<void> held(descriptor, LocalFree);
    const std::string user = process_user_id();
    std::string doubt = windows_doubt(account_of(id_text(owner), user), grants_of(list, user), rights);
    return doubt.empty() ? doubt : shown + ' ' + doubt;
}

}  // namespace

trusted_file check_trust(const std::filesystem::path& file) {
    if (!file.is_absolute()) return {};
    std::optional<std::string> doubt = doubt_of(file, changing_rights);
    if (!doubt || !doubt->empty()) return {{}, doubt.value_or("")};
    return {file, {}};
}

trusted_file check_library_trust(const std::filesystem::path& file) {
    trusted_file checked = check_trust(file);
    if (checked.path.empty()) return checked;
    std::optional<std::string> doubt = doubt_of(file.parent_path(), folder_changing_rights);
    if (!doubt || !doubt->empty()) return {{}, doubt.value_or("")};
    return checked;
}

}  // namespace Vellumcore::ZEM::platform
