// Stands for every plug-in that can receive: a request goes to the first one that takes it.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "zem/plugin.h"

namespace Vellumcore::ZEM::plugins {

class recv_aggregate final : public plugin_recv_interface {
public:
    explicit recv_aggregate(std::vector<plugin_recv_interface*> plugins) : plugins_(std::move(plugins)) {}

    // Destroys the receivers that are still open.
    ~recv_aggregate();

    // On failure the instance is null.
    bool create(plugin_recv_instance** instance, const recv_connect_settings* settings) override;

    // Does nothing unless the instance is open.
    void destroy(plugin_recv_instance* instance) override;

private:
    struct open_receiver {
        plugin_recv_instance* instance;
        plugin_recv_interface* maker;
    };

    void remember(open_receiver receiver);

    const std::vector<plugin_recv_interface*> plugins_;

    std::mutex mutex_;
    std::vector<open_receiver> receivers_;
};

}  // namespace Vellumcore::ZEM::plugins
