// The library's one door to its plug-ins: a plug-in that stands for all the loaded ones.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "plugins/find_aggregate.h"
#include "plugins/listed_source.h"
#include "plugins/recv_aggregate.h"
#include "plugins/send_aggregate.h"
#include "zem/plugin.h"

namespace Vellumcore::ZEM::plugins {

class plugin_detection final : public ZEM_plugin_interface_v1 {
public:
    // The process's aggregate, never null. The first call reads the plug-in file and loads the plug-ins.
    static ZEM_plugin_interface_v1* instance();

    plugin_detection(std::vector<ZEM_plugin_interface_v1*> plugins, std::vector<listed_source> file_sources);

    // Whether the library can run on this processor. The plug-ins have no say in it.
    bool is_supported() override;

    // Never null. The first call of each asks every plug-in for its interface of that kind.
    plugin_recv_interface* recv_interface() override;
    plugin_send_interface* send_interface() override;
    plugin_find_interface* find_interface() override;

private:
    template <class Aggregate>
    struct on_first_use {
        std::mutex mutex;
        std::optional<Aggregate> aggregate;
    };

    template <class Aggregate, class Interface, class... Arguments>
    Aggregate* fetch(on_first_use<Aggregate>& kind, Interface* (ZEM_plugin_interface_v1::*ask)(),
                     const Arguments&... arguments);

    const std::vector<ZEM_plugin_interface_v1*> plugins_;
    const std::vector<listed_source> file_sources_;

    on_first_use<recv_aggregate> recv_;
    on_first_use<send_aggregate> send_;
    on_first_use<find_aggregate> find_;
};

}  // namespace Vellumcore::ZEM::plugins
