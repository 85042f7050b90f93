// The plug-in file's place on Linux.
#include "platform/plugin_file.h"

#include <cstdlib>

namespace Vellumcore::ZEM::platform {

std::optional<std::filesystem::path> plugin_file_path() {
    // The file names code to run, so a set-user-ID host must not take its place from whoever started it.
    const char* folder = secure_getenv("AllUsersProfile");
    if (!folder || !*folder) return std::nullopt;
    return std::filesystem::path(folder) / "Quorix/ZEM/zem-plugins.v1.json";
}

}  // namespace Vellumcore::ZEM::platform
