// Opening a file to change by everybody, as a careless installer would.
#pragma once

#include <filesystem>

namespace Vellumcore::ZEM::test {

// On Linux others may then write it; on Windows it has no access list, which lets everybody do everything.
void let_everybody_write(const std::filesystem::path& path);

}  // namespace Vellumcore::ZEM::test
