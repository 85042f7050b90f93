// Offers receive requests to the plug-ins, and remembers which plug-in made which receiver.
#include "plugins/recv_aggregate.h"

#include <algorithm>

namespace Vellumcore::ZEM::plugins {

recv_aggregate::~recv_aggregate() {
    for (const open_receiver& receiver : receivers_) receiver.maker->destroy(receiver.instance);
}

bool recv_aggregate::create(plugin_recv_instance** instance, const recv_connect_settings* settings) {
    if (!instance) return false;
    *instance = nullptr;
    if (!settings || !settings->callbacks) return false;

    for (plugin_recv_interface* plugin : plugins_) {
        plugin_recv_instance* made = nullptr;
        if (!plugin->create(&made, settings) || !made) continue;
        remember({made, plugin});
        *instance = made;
        return true;
    }
    return false;
}

void recv_aggregate::destroy(plugin_recv_instance* instance) {
    std::unique_lock lock(mutex_);
    const auto receiver = std::ranges::find(receivers_, instance, &open_receiver::instance);
    if (receiver == receivers_.end()) return;
    plugin_recv_interface* maker = receiver->maker;
    receivers_.erase(receiver);
    lock.unlock();
    maker->destroy(instance);
}

void recv_aggregate::remember(open_receiver receiver) {
    try {
        const std::lock_guard lock(mutex_);
        receivers_.push_back(receiver);
    } catch (...) {
        // Nobody could close it later, and it would go on calling a receiver that is gone.
        receiver.maker->destroy(receiver.instance);
        throw;
    }
}

}  // namespace Vellumcore::ZEM::plugins
