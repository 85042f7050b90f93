// Reads the JSON file that names the machine's plug-ins and its extra sources. zem/plugin.h shows the format.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "plugins/listed_source.h"

namespace Vellumcore::ZEM::plugins {

// The entries that are complete and enabled, in the file's order.
struct plugin_file {
    std::vector<std::string> libraries;  // Paths in UTF-8.
    std::vector<listed_source> sources;
};

// A text that cannot be read, or is no plug-in file, has no entries.
plugin_file read_plugin_file(std::istream& text);

}  // namespace Vellumcore::ZEM::plugins
