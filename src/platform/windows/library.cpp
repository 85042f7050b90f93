// Loading DLLs, with search flags that leave out the current directory and PATH.
#include "platform/library.h"

#include <algorithm>

#include "platform/windows/system.h"

namespace Vellumcore::ZEM::platform {
namespace {

std::wstring utf8_to_wide(const std::string& text) {
    // No text has more UTF-16 units than UTF-8 bytes.
    const int size = static_cast<int>(text.size());
    std::wstring wide(size, L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size));
    return wide;
}

bool is_absolute(const std::wstring& path) {
    return path.starts_with(L"\\\\") || path.find(L":\\") == 1;
}

HMODULE load(const std::wstring& file, DWORD search) {
    // A damaged file must not put up a message box, and stop the host until somebody answers it.
    DWORD mode_before = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &mode_before);
    const HMODULE module = LoadLibraryExW(file.c_str(), nullptr, search);
    SetThreadErrorMode(mode_before, nullptr);
    return module;
}

}  // namespace

library library::open(const std::string& path) {
    std::wstring file = utf8_to_wide(path);
    std::ranges::replace(file, L'/', L'\\');
    if (!is_absolute(file)) return {};
    return library(load(file, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
}

library library::open_installed(const std::string& name) {
    return library(load(utf8_to_wide(name + ".dll"), LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
}

void* library::address_of(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_.get()), name));
}

void library::unload::operator()(void* module) const {
    FreeLibrary(static_cast<HMODULE>(module));
}

}  // namespace Vellumcore::ZEM::platform
