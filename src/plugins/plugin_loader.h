// Loads one plug-in library.
#pragma once

#include <string>

#include "zem/plugin.h"

namespace Vellumcore::ZEM::plugins {

// The plug-in's main object, which lasts as long as the process. Null unless the path is absolute and the library
// loads, has a factory, offers an object and supports this machine.
ZEM_plugin_interface_v1* load_plugin(const std::string& path);

}  // namespace Vellumcore::ZEM::plugins
