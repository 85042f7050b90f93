/*
 * Adds write permission for others to the bits already set, and throws on failure.
 */
#include "support/file_access.h"

namespace Vellumcore::ZEM::test {

void let_everybody_write(const std::filesystem::path& path) {
    std::filesystem::permissions(path, std::filesystem::perms::others_write, std::filesystem::perm_options::add);
}

}  // namespace Vellumcore::ZEM::test
