// Merges the network's sources with the plug-ins'.
#include "discovery/mdns_listener_plugin.h"

#include <algorithm>

#include "core/text.h"
#include "plugins/plugin_detection.h"

namespace Vellumcore::ZEM {

std::unique_ptr<mdns_listener_plugin> mdns_listener_plugin::create(const char* groups, bool hide_local,
                                                                   const char* addresses) {
    ZEM_plugin_interface_v1* aggregate = plugins::plugin_detection::instance();
    if (!aggregate->is_supported()) return nullptr;
    return std::make_unique<mdns_listener_plugin>(aggregate->find_interface(), groups, hide_local, addresses);
}

mdns_listener_plugin::mdns_listener_plugin(plugin_find_interface* plugin_list, const char* groups, bool hide_local,
                                           const char* addresses)
    : plugin_list_(plugin_list), network_(hide_local, groups, addresses) {
    plugin_list_->add_listener(this);
}

mdns_listener_plugin::~mdns_listener_plugin() {
    plugin_list_->remove_listener(this);
}

std::vector<plugins::listed_source> mdns_listener_plugin::get_sources() const {
    std::vector<plugins::listed_source> sources;
    for (source_record& record : network_.copy_sources()) {
        if (!sources.empty() && equals_ignoring_case(sources.back().name, record.name)) continue;
        sources.push_back({std::move(record.name), std::move(record.address)});
    }
    const std::vector<plugins::listed_source> listed = plugins::copy_sources(plugin_list_);
    if (!listed.empty()) {
        sources.insert(sources.end(), listed.begin(), listed.end());
        std::ranges::stable_sort(sources, less_ignoring_case, &plugins::listed_source::name);
    }
    return sources;
}

}  // namespace Vellumcore::ZEM
