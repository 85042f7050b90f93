// A new file whose access list names its owner alone.
#include "platform/private_file.h"

#include <algorithm>
#include <string>

#include "platform/windows/system.h"
// After the system's other headers, which it needs.
#include <sddl.h>

namespace Vellumcore::ZEM::platform {
namespace {

HANDLE create(const char* name) {
    // Nothing inherited from the folder, and all access for the user.
    const std::string list = "D:P(A;;FA;;;" + process_user_id() + ")";
    SECURITY_ATTRIBUTES access{sizeof access, nullptr, FALSE};
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(list.c_str(), SDDL_REVISION_1,
                                                              &access.lpSecurityDescriptor, nullptr)) {
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, &access, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    LocalFree(access.lpSecurityDescriptor);
    return file;
}

}  // namespace

private_file::private_file(const char* name) : handle_(reinterpret_cast<intptr_t>(create(name))) {}

private_file::~private_file() {
    if (is_open()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void private_file::write(std::span<const uint8_t> bytes) const {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min<size_t>(bytes.size(), MAXDWORD));
    WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), size, &written, nullptr);
}

}  // namespace Vellumcore::ZEM::platform
