// Fans a sender's frames out to its plug-ins, and merges what they report back.
#include "plugins/send_aggregate.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>

#include "core/record_pool.h"

namespace Vellumcore::ZEM::plugins {
namespace {

// Completes the sender's completion when every plug-in has completed this one, and then frees itself.
class async_completion_count final : public ZEM_send_async_completion, public pooled<async_completion_count> {
public:
    async_completion_count(size_t count, ZEM_send_async_completion* chained) : count_(count), chained_(chained) {}

    void completed() override {
        if (--count_ != 0) return;
        ZEM_send_async_completion* chained = chained_;
        delete this;
        chained->completed();
    }

private:
    std::atomic<size_t> count_;
    ZEM_send_async_completion* const chained_;
};

// A row of flags, each of which is on while any plug-in has it on.
template <size_t size>
class merged_flags {
public:
    using flags = std::array<bool, size>;
    using share = std::array<std::atomic<bool>, size>;  // One plug-in's flags. Frames read them without the lock.

    // Changes one plug-in's share and, if that was a change, hands the merged flags to `report`.
    template <class Report>
    void update(share& own, const flags& now, Report report) {
        const std::lock_guard lock(mutex_);
        bool changed = false;
        flags merged{};
        for (size_t i = 0; i < size; ++i) {
            if (own[i].exchange(now[i]) != now[i]) {
                counts_[i] += now[i] ? 1 : -1;
                changed = true;
            }
            merged[i] = counts_[i] != 0;
        }
        if (changed) std::apply(report, merged);
    }

private:
    std::mutex mutex_;
    std::array<int, size> counts_{};
};

// What the plug-ins of one sender have reported.
struct sender_reports {
    send_data_callbacks_type* sender;
    merged_flags<2> tally{};
    merged_flags<3> wanted{};
};

// One plug-in's part in one sender.
class send_child_instance final : public send_data_callbacks_type, public send_inst_interface {
public:
    send_child_instance(plugin_send_interface* plugin, sender_reports& reports) : plugin_(plugin), reports_(reports) {}

    ~send_child_instance() {
        if (instance_) plugin_->destroy(instance_);
    }

    // Offers the sender to the plug-in.
    bool attach(const device_send_settings* sender_settings) {
        const plugin_send_settings settings{sender_settings, this};
        if (plugin_->create(&instance_, &settings) && instance_) return true;
        instance_ = nullptr;
        // What the plug-in reported before it refused would otherwise stay on for good.
        on_tally(false, false);
        on_streams_wanted(false, false, false);
        return false;
    }

    void send_video(const plugin_video_frame* frame, ZEM_send_async_completion* completion) override {
        if (wanted_[frame->stream == plugin_video_frame::full_stream ? wants_full : wants_preview]) {
            instance_->send_video(frame, completion);
        } else {
            completion->completed();
        }
    }

    void send_audio(const plugin_audio_frame* frame, ZEM_send_async_completion* completion) override {
        if (wanted_[wants_audio]) {
            instance_->send_audio(frame, completion);
        } else {
            completion->completed();
        }
    }

    void send_metadata(const plugin_metadata_frame* frame, ZEM_send_async_completion* completion) override {
        instance_->send_metadata(frame, completion);
    }

    void on_metadata(const plugin_metadata_frame* frame) override { reports_.sender->on_metadata(frame); }

    void on_tally(bool on_program, bool on_preview) override {
        reports_.tally.update(tally_, {on_program, on_preview},
                              [this](auto... merged) { reports_.sender->on_tally(merged...); });
    }

    void on_streams_wanted(bool preview_video, bool full_video, bool audio) override {
        reports_.wanted.update(wanted_, {preview_video, full_video, audio},
                               [this](auto... merged) { reports_.sender->on_streams_wanted(merged...); });
    }

private:
    enum wanted_flag { wants_preview, wants_full, wants_audio };

    plugin_send_interface* const plugin_;
    sender_reports& reports_;
    send_inst_interface* instance_ = nullptr;
    merged_flags<2>::share tally_{};
    merged_flags<3>::share wanted_{};
};

// All the plug-ins of one sender. The children are fixed before the sender sees it, so sending takes no lock.
class send_parent_instance final : public send_inst_interface {
public:
    send_parent_instance(const std::vector<plugin_send_interface*>& plugins, const plugin_send_settings& settings)
        : reports_{settings.callbacks} {
        for (plugin_send_interface* plugin : plugins) {
            auto child = std::make_unique<send_child_instance>(plugin, reports_);
            if (child->attach(settings.settings)) children_.push_back(std::move(child));
        }
    }

    // Plug-ins leave in the reverse of the order in which they came.
    ~send_parent_instance() {
        while (!children_.empty()) children_.pop_back();
    }

    bool has_children() const { return !children_.empty(); }

    void send_video(const plugin_video_frame* frame, ZEM_send_async_completion* completion) override {
        fan_out(&send_child_instance::send_video, frame, completion);
    }

    void send_audio(const plugin_audio_frame* frame, ZEM_send_async_completion* completion) override {
        fan_out(&send_child_instance::send_audio, frame, completion);
    }

    void send_metadata(const plugin_metadata_frame* frame, ZEM_send_async_completion* completion) override {
        fan_out(&send_child_instance::send_metadata, frame, completion);
    }

private:
    template <class Send, class Frame>
    void fan_out(Send send, const Frame* frame, ZEM_send_async_completion* completion) {
        auto* count = new (std::nothrow) async_completion_count(children_.size(), completion);
        if (!count) {
            // The plug-ins miss this frame, but the sender is not left waiting for it.
            completion->completed();
            return;
        }
        for (const auto& child : children_) (*child.*send)(frame, count);
    }  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): there is always a child, and the last one frees the count.

    sender_reports reports_;
    std::vector<std::unique_ptr<send_child_instance>> children_;
};

}  // namespace

bool send_aggregate::create(send_inst_interface** instance, const plugin_send_settings* settings) {
    if (!instance) return false;
    *instance = nullptr;
    if (!settings || !settings->callbacks) return false;

    auto parent = std::make_unique<send_parent_instance>(plugins_, *settings);
    if (!parent->has_children()) return false;
    *instance = parent.release();
    return true;
}

void send_aggregate::destroy(send_inst_interface* instance) {
    delete static_cast<send_parent_instance*>(instance);
}

}  // namespace Vellumcore::ZEM::plugins
