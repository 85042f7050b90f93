// Sources as plug-ins and the plug-in file list them, and the one safe way to read such a list.
#pragma once

#include <string>
#include <vector>

#include "zem/plugin.h"

namespace Vellumcore::ZEM::plugins {

struct listed_source {
    std::string name;
    std::string address;

    bool operator==(const listed_source&) const = default;
};

// Locks the list, copies it in order and unlocks it. Entries without a name or an address are left out.
std::vector<listed_source> copy_sources(plugin_find_interface* list);

}  // namespace Vellumcore::ZEM::plugins
