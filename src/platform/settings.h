// The settings that the user has stored for the library.
#pragma once

#include <string>

namespace Vellumcore::ZEM::platform {

// The text stored under a section and a name: "Groups" holds "Send" and "Receive", "Networks" holds "IPs".
// Empty when it is absent, unreadable or not a text. The store is read anew on every call.
std::string user_setting(const char* section, const char* name);

}  // namespace Vellumcore::ZEM::platform
