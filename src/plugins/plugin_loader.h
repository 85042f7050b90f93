// Loads one plug-in library.
#pragma once

#include <string>

#include "zem/plugin.h"

namespace Vellumcore::ZEM::plugins {

// The plug-in's main object, which lasts as long as the process. Null unless the path is absolute, nobody but the
// machine's administrators and the process's user can have changed the library, and it loads, has a factory, offers an
// object and supports this machine. A library that others could have changed is logged and left alone.
ZEM_plugin_interface_v1* load_plugin(const std::string& path);

}  // namespace Vellumcore::ZEM::plugins
