// A new file that only its owner may read or write, made only where nothing of that name exists.
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Vellumcore::ZEM::platform {

private_file::private_file(const char* name)
    : handle_(open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR)) {}

private_file::~private_file() {
    if (is_open()) close(static_cast<int>(handle_));
}

void private_file::write(std::span<const uint8_t> bytes) const {
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes = bytes.subspan(written);
    }
}

}  // namespace Vellumcore::ZEM::platform
