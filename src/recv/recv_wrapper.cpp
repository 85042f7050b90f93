// The three ways of a receive request: direct, through a plug-in, and waiting.
#include "recv/recv_wrapper.h"

#include <algorithm>
#include <utility>

#include "core/c_interface.h"
#include "core/text.h"
#include "platform/thread.h"
#include "plugins/listed_source.h"
#include "plugins/plugin_detection.h"
#include "recv/source_address.h"

namespace Vellumcore::ZEM::Receive {
namespace {

constexpr std::chrono::milliseconds lookup_delay{4000};

plugin_find_interface* plugin_sources() {
    return plugins::plugin_detection::instance()->find_interface();
}
plugin_recv_interface* plugin_receivers() {
    return plugins::plugin_detection::instance()->recv_interface();
}

}  // namespace

zem_recv_wrapper::zem_recv_wrapper(recv_request request, const source_resolver& resolver)
    : request_(std::move(request)), resolver_(resolver) {}

zem_recv_wrapper::~zem_recv_wrapper() {
    stop();
}

void zem_recv_wrapper::start() {
    if (connect_direct() || connect_plugin()) return;
    wait_thread_ = platform::start_thread([this] {
        platform::set_thread_priority(platform::thread_priority::idle);
        // Listening comes before looking, so that no change falls between the two.
        guarded([this] { plugin_sources()->add_listener(this); });
        wait_for_source();
        guarded([this] { plugin_sources()->remove_listener(this); });
    });
}

void zem_recv_wrapper::stop() {
    {
        const std::lock_guard lock(wait_mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (wait_thread_.joinable()) wait_thread_.join();

    // Both end outside the lock, which their callbacks may be waiting for.
    std::unique_lock lock(mutex_);
    const auto connection = std::move(connection_);
    auto* const plugin_receiver = std::exchange(plugin_receiver_, nullptr);
    lock.unlock();
    if (plugin_receiver) plugin_receivers()->destroy(plugin_receiver);
}

bool zem_recv_wrapper::send_metadata(const char* text, int64_t timecode) {
    const std::lock_guard lock(mutex_);
    if (connection_) return connection_->send_metadata(text, timecode);
    if (plugin_receiver_) plugin_receiver_->send_metadata(text, timecode);
    if (early_texts_) early_texts_->push_back({text, timecode});
    return plugin_receiver_ || early_texts_;
}

bool zem_recv_wrapper::connect_direct() {
    if (is_plugin_address(request_.source.address)) return false;
    auto endpoint = parse_host_port(request_.source.address);
    if (!endpoint) {
        const auto found = resolver_.resolve(request_.source.name, {});
        if (!found) return false;
        endpoint = found->endpoint;
    }
    // The lock keeps the new thread's first texts waiting until the connection is stored.
    auto connection = std::make_unique<recv_connection>(request_, *endpoint, resolver_);
    const std::lock_guard lock(mutex_);
    connection->start();
    connection_ = std::move(connection);
    return true;
}

bool zem_recv_wrapper::connect_plugin() {
    const auto sources = plugins::copy_sources(plugin_sources());
    const auto source = std::ranges::find_if(
        sources, [this](const auto& listed) { return equals_ignoring_case(listed.name, request_.source.name); });
    if (source == sources.end()) return false;

    const recv_connect_settings settings{source->name.c_str(), source->address.c_str(), request_.callbacks,
                                         request_.port_class};
    std::unique_lock lock(mutex_);
    early_texts_.emplace();
    lock.unlock();
    plugin_recv_instance* instance = nullptr;
    const bool taken = guarded([&] { return plugin_receivers()->create(&instance, &settings); }) && instance;
    lock.lock();
    const std::vector<stored_text> texts = *std::exchange(early_texts_, std::nullopt);
    if (!taken) return false;
    plugin_receiver_ = instance;
    for (const stored_text& early : texts) instance->send_metadata(early.text.c_str(), early.timecode);
    return true;
}

void zem_recv_wrapper::wait_for_source() {
    auto next_lookup = std::chrono::steady_clock::now();
    for (bool connected = false; !connected;) {
        std::unique_lock lock(wait_mutex_);
        wake_.wait_until(lock, next_lookup, [this] { return stopping_ || plugin_sources_changed_; });
        if (stopping_) return;
        const bool ask_plugins = std::exchange(plugin_sources_changed_, false);
        lock.unlock();

        connected = guarded([&] { return ask_plugins ? connect_plugin() : connect_direct(); });
        if (!ask_plugins) next_lookup = std::chrono::steady_clock::now() + lookup_delay;
    }
}

void zem_recv_wrapper::on_find_changed() {
    const std::lock_guard lock(wait_mutex_);
    plugin_sources_changed_ = true;
    wake_.notify_all();
}

}  // namespace Vellumcore::ZEM::Receive
