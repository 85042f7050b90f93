// Gathers the plug-ins' sources on a thread that lives as long as somebody listens.
#include "plugins/find_aggregate.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/thread.h"

namespace Vellumcore::ZEM::plugins {

find_aggregate::find_aggregate(std::vector<plugin_find_interface*> plugins, std::vector<listed_source> file_sources)
    : plugins_(std::move(plugins)), file_sources_(std::move(file_sources)) {
    // MinGW sets a shared mutex up at its first use, and lets the loser of a race for that go on without the lock.
    const std::lock_guard first_use(list_mutex_);
}

find_aggregate::~find_aggregate() {
    if (find_thread_object_.joinable()) stop();
}

void find_aggregate::add_listener(ZEM::find_changed_interface* listener) {
    const std::lock_guard lifecycle(lifecycle_mutex_);
    {
        const std::lock_guard lock(listeners_mutex_);
        listeners_.push_back(listener);
    }
    if (find_thread_object_.joinable()) return;
    try {
        start();
    } catch (...) {
        listeners_.clear();
        stop();
        throw;
    }
}

void find_aggregate::remove_listener(ZEM::find_changed_interface* listener) {
    const std::lock_guard lifecycle(lifecycle_mutex_);
    const auto entry = std::ranges::find(listeners_, listener);
    if (entry == listeners_.end()) return;
    {
        const std::lock_guard lock(listeners_mutex_);
        listeners_.erase(entry);
    }
    if (listeners_.empty()) stop();
}

const ZEMlib_source* find_aggregate::lock_sources(uint32_t* count) {
    std::unique_lock lock(list_mutex_);
    if (count) *count = static_cast<uint32_t>(source_array_.size());
    if (source_array_.empty()) return nullptr;
    lock.release();
    return source_array_.data();
}

void find_aggregate::unlock_sources() {
    list_mutex_.unlock();
}

void find_aggregate::on_find_changed() {
    const std::lock_guard lock(wake_mutex_);
    changed_flag_ = true;
    wake_.notify_one();
}

// The thread starts after the plug-ins have been given their listener and ends before it is taken away, so no plug-in
// gets two calls at once.
void find_aggregate::start() {
    for (plugin_find_interface* plugin : plugins_) plugin->add_listener(this);
    {
        const std::lock_guard lock(wake_mutex_);
        changed_flag_ = true;
        stopping_ = false;
    }
    find_thread_object_ = platform::start_thread([this] { find_thread(); });
}

void find_aggregate::stop() {
    {
        const std::lock_guard lock(wake_mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (find_thread_object_.joinable()) find_thread_object_.join();
    for (plugin_find_interface* plugin : plugins_) plugin->remove_listener(this);
}

void find_aggregate::find_thread() {
    platform::set_thread_priority(platform::thread_priority::idle);
    while (wait_for_change()) {
        try {
            gather();
            notify_listeners();
        } catch (...) {
            // Out of memory. The last list stands until the next change.
        }
    }
}

// False when it is time to end.
bool find_aggregate::wait_for_change() {
    std::unique_lock lock(wake_mutex_);
    wake_.wait(lock, [this] { return changed_flag_ || stopping_; });
    changed_flag_ = false;
    return !stopping_;
}

// The new list is built aside, so that a slow plug-in holds up no reader.
void find_aggregate::gather() {
    std::vector<listed_source> collected;
    for (plugin_find_interface* plugin : plugins_) {
        std::ranges::move(copy_sources(plugin), std::back_inserter(collected));
    }
    std::vector<ZEMlib_source> array;
    array.reserve(collected.size() + file_sources_.size());
    for (const listed_source& source : collected) array.push_back({source.name.c_str(), source.address.c_str()});
    for (const listed_source& source : file_sources_) array.push_back({source.name.c_str(), source.address.c_str()});

    const std::lock_guard lock(list_mutex_);
    collected_sources_.swap(collected);
    source_array_.swap(array);
}

void find_aggregate::notify_listeners() {
    const std::lock_guard lock(listeners_mutex_);
    for (ZEM::find_changed_interface* listener : listeners_) listener->on_find_changed();
}

}  // namespace Vellumcore::ZEM::plugins
