// The computer name as Windows keeps it.
#include "platform/computer_name.h"

#include <array>

#include "platform/windows/system.h"

namespace Vellumcore::ZEM::platform {

std::string computer_name() {
    std::array<char, MAX_PATH> name{};
    DWORD size = name.size();
    return GetComputerNameA(name.data(), &size) ? name.data() : "";
}

}  // namespace Vellumcore::ZEM::platform
