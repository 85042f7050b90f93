/*
 * Replaces the file's access list by a null one, which grants everybody everything, whereas an
 * empty list would grant nothing. The system call wants a name it may modify, hence the copy.
 */
#include "support/file_access.h"

#include <stdexcept>

#include "platform/windows/system.h"
// After the system's other headers, which it needs.
#include <aclapi.h>

namespace Vellumcore::ZEM::test {

void let_everybody_write(const std::filesystem::path& path) {
    std::wstring name = path.wstring();
    if (SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr) != ERROR_SUCCESS) {
        throw std::runtime_error("the access list cannot be taken away");
    }
}

}  // namespace Vellumcore::ZEM::test
