// The system's headers, in the one order in which they work, and what every Windows service needs.
#pragma once

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <memory>
#include <string>

namespace Vellumcore::ZEM::platform {

struct close_handle {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

using unique_handle = std::unique_ptr<void, close_handle>;

// The user whom this process runs as, as the text of a security identifier. Empty when the system cannot say.
std::string process_user_id();

// An export of a library that every process has loaded, or null.
template <class FunctionPointer>
FunctionPointer system_function(const char* library, const char* name) {
    return reinterpret_cast<FunctionPointer>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(library), name)));
}

}  // namespace Vellumcore::ZEM::platform
