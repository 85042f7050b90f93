// Who could have changed a file on Linux: its owner and mode, and those of every folder above it.
#include "platform/trusted_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace Vellumcore::ZEM::platform {

trusted_file check_trust(const std::filesystem::path& file) {
    if (!file.is_absolute()) return {};
    // The path to open is the one that was judged: no link along it can be pointed elsewhere in between, because only
    // the trusted can change the folders that hold them.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(file, error);
    if (error) return {};
    for (std::filesystem::path entry = real;; entry = entry.parent_path()) {
        struct stat facts {};
        if (stat(entry.c_str(), &facts) != 0) return {{}, entry.string() + " cannot be examined"};
        if (std::string doubt = posix_doubt({facts.st_uid, facts.st_mode}, geteuid()); !doubt.empty()) {
            return {{}, entry.string() + ' ' + doubt};
        }
        if (entry == entry.root_path()) return {real, {}};
    }
}

}  // namespace Vellumcore::ZEM::platform
