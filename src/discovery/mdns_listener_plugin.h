// A finder of all sources: those of the network, and those that plug-ins list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "discovery/mdns_listener.h"
#include "plugins/listed_source.h"
#include "zem/plugin.h"

namespace Vellumcore::ZEM {

class mdns_listener_plugin final : private find_changed_interface {
public:
    // Null when the library cannot run on this processor.
    static std::unique_ptr<mdns_listener_plugin> create(const char* groups, bool hide_local, const char* addresses);

    mdns_listener_plugin(plugin_find_interface* plugin_list, const char* groups, bool hide_local,
                         const char* addresses);
    ~mdns_listener_plugin();

    // Sorted by name. Each name of the network comes once, whatever its letter case; a plug-in may repeat it.
    [[nodiscard]] std::vector<plugins::listed_source> get_sources() const;

    // Whether either list may have changed since this last answered true.
    bool wait_for_change(uint32_t timeout_ms) { return network_.wait_for_change(timeout_ms); }

private:
    void on_find_changed() override { network_.signal_change(); }

    plugin_find_interface* const plugin_list_;
    mdns_listener network_;
};

}  // namespace Vellumcore::ZEM
