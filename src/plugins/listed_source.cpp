// Copies a list of sources out from under its lock.
#include "plugins/listed_source.h"

#include <memory>
#include <span>

namespace Vellumcore::ZEM::plugins {

std::vector<listed_source> copy_sources(plugin_find_interface* list) {
    uint32_t count = 0;
    const ZEMlib_source* first = list->lock_sources(&count);
    if (!first) return {};
    const auto unlock = [](plugin_find_interface* locked) { locked->unlock_sources(); };
    const std::unique_ptr<plugin_find_interface, decltype(unlock)> lock(list, unlock);

    std::vector<listed_source> copies;
    for (const auto& [name, address] : std::span(first, count)) {
        if (name && address) copies.push_back({name, address});
    }
    return copies;
}

}  // namespace Vellumcore::ZEM::plugins
