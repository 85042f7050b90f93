// The computer name is the start of the host name.
#include "platform/computer_name.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <string_view>

namespace Vellumcore::ZEM::platform {

std::string computer_name() {
    constexpr size_t longest = 15;
    std::array<char, HOST_NAME_MAX + 1> host{};
    if (gethostname(host.data(), host.size()) != 0) return {};
    const std::string_view name = host.data();
    return std::string(name.substr(0, name.find('.')).substr(0, longest));
}

}  // namespace Vellumcore::ZEM::platform
