// The user's settings are text values in the registry, under SOFTWARE\ZEM.
#include "platform/settings.h"

#include "platform/windows/system.h"

namespace Vellumcore::ZEM::platform {

std::string user_setting(const char* section, const char* name) {
    const std::string key = std::string("SOFTWARE\\ZEM\\") + section;
    DWORD size = 0;
    const auto read = [&](char* into) {
        return RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, into, &size) == ERROR_SUCCESS;
    };
    if (!read(nullptr)) return {};
    std::string text(size, '\0');
    // The size counts the terminator, and sometimes more than one.
    return read(text.data()) ? text.c_str() : "";
}

}  // namespace Vellumcore::ZEM::platform
