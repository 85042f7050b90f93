// The plug-in file's place on Windows.
#include "platform/plugin_file.h"

#include <cstdlib>
#include <string>

namespace Vellumcore::ZEM::platform {

std::optional<std::filesystem::path> plugin_file_path() {
    const wchar_t* folder = _wgetenv(L"AllUsersProfile");
    // An empty value would put the file below the root of the current drive.
    if (!folder || !*folder) return std::nullopt;
    return std::wstring(folder) + L"\\Quorix\\ZEM\\zem-plugins.v1.json";
}

}  // namespace Vellumcore::ZEM::platform
