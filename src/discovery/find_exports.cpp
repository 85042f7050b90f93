// The find family of the C interface.
#include <memory>
#include <vector>

#include "core/c_interface.h"
#include "discovery/mdns_listener_plugin.h"
#include "zem/zem.h"

using namespace Vellumcore::ZEM;

namespace {

// What a handle stands for: the finder, and the list that the application was last given.
class zem_find_local {
public:
    explicit zem_find_local(std::unique_ptr<mdns_listener_plugin> finder) : finder_(std::move(finder)) {}

    bool wait_for_sources(uint32_t timeout_ms) { return finder_->wait_for_change(timeout_ms); }

    // The list before it stays valid when this throws.
    const ZEMlib_source* get_current_sources(uint32_t* count) {
        std::vector<plugins::listed_source> texts = finder_->get_sources();
        std::vector<ZEMlib_source> result;
        // Room for the closing entry as well.
        result.reserve(texts.size() + 1);
        for (const plugins::listed_source& source : texts)
            result.push_back({source.name.c_str(), source.address.c_str()});
        // A null name ends the list, so it can be walked without the count.
        result.push_back({nullptr, nullptr});
        // The entries point into these strings. Swapping vectors leaves the strings where they
        // are, whereas copying them would leave the pointers aimed at the old ones. Nothing from
        // here on can throw.
        texts_.swap(texts);
        result_.swap(result);
        // The closing entry is not counted: three sources give four entries and a count of 3.
        if (count) *count = static_cast<uint32_t>(texts_.size());
        // Valid until the next successful call on this handle or until the handle is destroyed.
        return result_.data();
    }

private:
    const std::unique_ptr<mdns_listener_plugin> finder_;
    std::vector<plugins::listed_source> texts_;
    std::vector<ZEMlib_source> result_;
};

zem_find_local* object_of(ZEMlib_find_handle finder) {
    return reinterpret_cast<zem_find_local*>(finder);
}

}  // namespace

ZEMlib_find_handle ZEMlib_find_create_v2(const ZEMlib_find_settings* settings) {
    if (!settings) return nullptr;
    return guarded([&]() -> ZEMlib_find_handle {
        auto finder =
            mdns_listener_plugin::create(settings->groups, !is_set(settings->include_local), settings->extra_addresses);
        return finder ? reinterpret_cast<ZEMlib_find_handle>(new zem_find_local(std::move(finder))) : nullptr;
    });
}

ZEMlib_find_handle ZEMlib_find_create(const ZEMlib_find_settings_v1* settings) {
    if (!settings) return nullptr;
    // The older settings have no extra addresses, so null is passed for them.
    const ZEMlib_find_settings whole{is_set(settings->include_local), settings->groups, nullptr};
    return ZEMlib_find_create_v2(&whole);
}

void ZEMlib_find_destroy(ZEMlib_find_handle finder) {
    // Deleting null does nothing, so a null handle is accepted.
    guarded([&] { delete object_of(finder); });
}

bool ZEMlib_find_wait_for_sources(ZEMlib_find_handle finder, uint32_t timeout_ms) {
    return finder && guarded([&] { return object_of(finder)->wait_for_sources(timeout_ms); });
}

const ZEMlib_source* ZEMlib_find_get_current_sources(ZEMlib_find_handle finder, uint32_t* count) {
    // A timeout of zero skips the wait and returns the list as it stands.
    return ZEMlib_find_get_sources(finder, count, 0);
}

const ZEMlib_source* ZEMlib_find_get_sources(ZEMlib_find_handle finder, uint32_t* count, uint32_t timeout_ms) {
    // Cleared first, so that it reads 0 on every path that fails.
    if (count) *count = 0;
    // When the wait ends without a change the answer is null, not an empty list, and the list
    // given before stays valid.
    if (!finder || (timeout_ms != 0 && !ZEMlib_find_wait_for_sources(finder, timeout_ms))) return nullptr;
    return guarded([&] { return object_of(finder)->get_current_sources(count); });
}
