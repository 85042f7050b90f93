// A listener that reads the list each time it is told of a change.
#pragma once

#include <mutex>
#include <string>

#include "plugins/listed_source.h"
#include "support/waiting.h"

namespace Vellumcore::ZEM::plugins {

// "name=address " for each source.
inline std::string list_text(plugin_find_interface* list) {
    // A space follows each source, the last one too, so expected texts must end with one.
    std::string text;
    for (const auto& [name, address] : copy_sources(list)) text += name + '=' + address + ' ';
    return text;
}

class noting_listener final : public find_changed_interface {
public:
    // The members are all initialised before this body runs, so a report from inside add_listener
    // finds them ready.
    explicit noting_listener(plugin_find_interface* list) : list_(list) { list_->add_listener(this); }
    ~noting_listener() { list_->remove_listener(this); }

    void on_find_changed() override {
        // The list is read before the mutex is taken, so the two locks are never held together and
        // heard() does not wait for a gathering.
        const std::string text = list_text(list_);
        const std::lock_guard lock(mutex_);
        heard_ = text;
    }

    std::string heard() {
        const std::lock_guard lock(mutex_);
        return heard_;
    }

    bool hears(const std::string& text) {
        return test::eventually([&] { return heard() == text; });
    }

private:
    plugin_find_interface* list_;
    std::mutex mutex_;
    // No list gives this text, so a test can tell that no report has come.
    std::string heard_ = "nothing yet";
};

}  // namespace Vellumcore::ZEM::plugins
