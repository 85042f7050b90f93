// Stands for every plug-in that lists sources: one list of all their sources, followed by the plug-in file's.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "plugins/listed_source.h"
#include "zem/plugin.h"

namespace Vellumcore::ZEM::plugins {

// While it has listeners, a thread gathers the list: once for the first listener and again after each change that a
// plug-in reports. Each gathering is announced to the listeners of that moment. Without listeners, the last list stays.
//
// A listener may read the list from its callback. Neither a callback nor whoever has the list locked may add or remove
// a listener.
class find_aggregate final : public plugin_find_interface, private plugin_find_interface::find_changed_interface {
public:
    find_aggregate(std::vector<plugin_find_interface*> plugins, std::vector<listed_source> file_sources);
    ~find_aggregate();

    // Throws, and adds nothing, when memory or a thread cannot be had.
    void add_listener(ZEM::find_changed_interface* listener) override;

    // Once it returns, the listener is not being called and will not be again.
    void remove_listener(ZEM::find_changed_interface* listener) override;

    const ZEMlib_source* lock_sources(uint32_t* count) override;
    void unlock_sources() override;

private:
    void on_find_changed() override;

    void start();
    void stop();
    void find_thread();
    bool wait_for_change();
    void gather();
    void notify_listeners();

    const std::vector<plugin_find_interface*> plugins_;
    const std::vector<listed_source> file_sources_;

    // Held through the whole of adding or removing a listener, and never taken by the thread.
    std::mutex lifecycle_mutex_;
    std::thread find_thread_object_;

    // Held while the listeners are called. Changing them takes lifecycle_mutex_ as well.
    std::mutex listeners_mutex_;
    std::vector<ZEM::find_changed_interface*> listeners_;

    // The only lock that a plug-in's report takes. Nothing is called under it, so a report cannot deadlock.
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    bool changed_flag_ = false;
    bool stopping_ = false;

    // Readers only copy the list, so they can take turns.
    std::mutex list_mutex_;
    std::vector<listed_source> collected_sources_;
    std::vector<ZEMlib_source> source_array_;  // Points into collected_sources_ and file_sources_.
};

}  // namespace Vellumcore::ZEM::plugins
