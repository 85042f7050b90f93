// The user whom this process runs as.
#include "platform/windows/system.h"
// After the system's other headers, which it needs.
#include <sddl.h>

namespace Vellumcore::ZEM::platform {

std::string process_user_id() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    const unique_handle owner(token);
    struct {
        TOKEN_USER record;
        BYTE id[SECURITY_MAX_SID_SIZE];
    } user{};
    DWORD size = 0;
    char* text = nullptr;
    if (!GetTokenInformation(token, TokenUser, &user, sizeof user, &size) ||
        !ConvertSidToStringSidA(user.record.User.Sid, &text)) {
        return {};
    }
    return std::unique_ptr<char, decltype(&LocalFree)>(text, LocalFree).get();
}

}  // namespace Vellumcore::ZEM::platform
