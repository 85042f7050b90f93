// The DLL's entry point. It runs under the loader lock, so it makes nothing and waits for nothing.
#include "platform/windows/system.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
        // Pinned, so that FreeLibrary cannot take the code away from under a thread that still runs it. Nor could
        // the threads be joined then: a thread needs the loader lock to end.
        HMODULE pinned = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<const wchar_t*>(module), &pinned);
    }
    return TRUE;
}
