// Where the machine's list of plug-ins is kept.
#pragma once

#include <filesystem>
#include <optional>

namespace Vellumcore::ZEM::platform {

// Empty when the environment names no folder for it. The file itself need not exist.
std::optional<std::filesystem::path> plugin_file_path();

}  // namespace Vellumcore::ZEM::platform
