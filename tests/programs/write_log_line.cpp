// Writes one log line from the folder that is its argument, and prints the CPU level.

#include <cstdio>
#include <filesystem>

#include "core/cpu.h"
#include "core/log.h"

using namespace Vellumcore::ZEM;

int main(int argc, char** argv) {
    if (argc > 1) std::filesystem::current_path(argv[1]);
    log_line(log_tag_send, L"%S listening on port %d", "camera", 5961);
    std::printf("level %d\n", static_cast<int>(current_cpu_level()));
}
