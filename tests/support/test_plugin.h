// A small plug-in that tests steer. It does nothing until told to: it lists no source and accepts no sender.
//
// tests/modules/test_plugin.cpp makes a real plug-in library of it, and support/installed_plugin.h hands that library's
// object to a test. Tests of the aggregate also make objects of their own.
#pragma once

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "zem/plugin.h"

namespace Vellumcore::ZEM::test {

// The steering calls are virtual so that they run in the library that made the object, with that library's locks.
// Lists are returned as copies, to be polled with a deadline.
class test_plugin final : public ZEM_plugin_interface_v1,
                          plugin_find_interface,
                          plugin_recv_interface,
                          plugin_send_interface {
public:
    struct source {
        std::string name;
        std::string address;
    };

    struct text {
        std::string xml;
        int64_t timecode;
    };

    // An open receive request, and the texts that were sent through it.
    struct receiver {
        source from;
        uint32_t port_class;
        std::vector<text> texts{};
    };

    // In these two the record's pointers are stale: what they pointed to was copied, with no gaps between rows.
    struct video {
        plugin_video_frame frame;
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> alpha;
        std::string metadata;
    };

    struct audio {
        plugin_audio_frame frame;
        std::vector<float> samples;
        std::string metadata;
    };

    // A live sender, and all that it has sent.
    struct sender {
        std::string name;
        std::string groups;
        std::vector<video> videos{};
        std::vector<audio> audios{};
        std::vector<text> texts{};
    };

    // Finding. The change is reported under the list's own lock, as a careless plug-in would.

    virtual void set_sources(const std::vector<source>& sources) {
        const std::lock_guard lock(list_mutex_);
        sources_ = sources;
        array_.clear();
        for (const source& entry : sources_) array_.push_back({entry.name.c_str(), entry.address.c_str()});
        for (auto* listener : listeners_) listener->on_find_changed();
    }

    virtual size_t listener_count() {
        const std::lock_guard lock(list_mutex_);
        return listeners_.size();
    }

    // Receiving. Requests for the listed sources are accepted. `index` counts the open ones from the oldest, and each
    // delivery returns false when there is no such request or the frame was refused.

    virtual std::vector<receiver> receivers() { return snapshot<receiver>(receivers_); }

    virtual void set_connected(bool connected) {
        const std::lock_guard lock(instances_mutex_);
        for (auto& open : receivers_) open.callbacks->on_connection_changed(connected);
    }

    // `pixels` holds the UYVY rows and then, if the picture has alpha, the alpha rows.
    virtual bool deliver_video(size_t index, const recv_video_info& info, const uint8_t* pixels, bool failed = false) {
        return deliver(index, [&](ZEM_recv_callbacks& to) {
            uint32_t fourcc = 0, stride = 0;
            void* data = nullptr;
            void* token = to.alloc_video(&info, &fourcc, &stride, &data);
            if (!token || !data) return false;
            const size_t width = info.width, rows = info.height;
            copy_rows(data, stride, pixels, width * 2, width * 2, rows);
            if (info.has_alpha) {
                const bool woven = info.frame_format == 2 && stride >= 4 * width;
                copy_rows(static_cast<uint8_t*>(data) + stride * rows - (woven ? stride / 4 : 0), stride / 2,
                          pixels + width * 2 * rows, width, width, rows);
            }
            to.on_video(token, failed, &info);
            return true;
        });
    }

    // `samples` holds one channel after the other.
    virtual bool deliver_audio(size_t index, const recv_audio_info& info, const float* samples, bool failed = false) {
        return deliver(index, [&](ZEM_recv_callbacks& to) {
            uint32_t fourcc = 0, stride = 0;
            void* data = nullptr;
            void* token = to.alloc_audio(&info, &fourcc, &stride, &data);
            if (!token || !data) return false;
            const size_t channel_bytes = info.samples * sizeof(float);
            copy_rows(data, stride, samples, channel_bytes, channel_bytes, info.channels);
            to.on_audio(token, failed, &info);
            return true;
        });
    }

    virtual bool deliver_metadata(size_t index, const char* xml, int64_t timecode, bool failed = false) {
        return deliver(index, [&](ZEM_recv_callbacks& to) {
            const recv_metadata_info info{static_cast<int32_t>(std::strlen(xml) + 1), timecode};
            char* data = nullptr;
            void* token = to.alloc_metadata(&info, &data);
            if (!token || !data) return false;
            std::memcpy(data, xml, info.length);
            to.on_metadata(token, failed, &info);
            return true;
        });
    }

    // Sending. Reports go to every live sender.

    virtual void accept_senders(bool accept) {
        const std::lock_guard lock(state_mutex_);
        accepting_ = accept;
    }

    virtual std::vector<sender> senders() { return snapshot<sender>(senders_); }

    virtual void want_streams(bool preview_video, bool full_video, bool sound) {
        const std::lock_guard lock(instances_mutex_);
        for (auto& live : senders_) live.callbacks->on_streams_wanted(preview_video, full_video, sound);
    }

    virtual void set_tally(bool on_program, bool on_preview) {
        const std::lock_guard lock(instances_mutex_);
        for (auto& live : senders_) live.callbacks->on_tally(on_program, on_preview);
    }

    virtual void send_to_senders(const char* xml, int64_t timecode) {
        const plugin_metadata_frame frame{.timecode = timecode, .text = xml};
        const std::lock_guard lock(instances_mutex_);
        for (auto& live : senders_) live.callbacks->on_metadata(&frame);
    }

    // While frames are held they are recorded but not completed. Letting go completes them on the calling thread.
    virtual void hold_frames(bool hold) {
        {
            const std::lock_guard lock(state_mutex_);
            holding_ = hold;
        }
        if (hold) return;
        const std::lock_guard lock(instances_mutex_);
        for (auto& live : senders_) live.complete_held();
    }

    // The plug-in as the library sees it.

    bool is_supported() override { return true; }
    plugin_recv_interface* recv_interface() override { return this; }
    plugin_send_interface* send_interface() override { return this; }
    plugin_find_interface* find_interface() override { return this; }

private:
    struct recv_instance final : plugin_recv_instance {
        recv_instance(test_plugin& plugin, const recv_connect_settings& settings)
            : owner(plugin),
              callbacks(settings.callbacks),
              seen{{settings.name, settings.address}, settings.port_class} {}

        void send_metadata(const char* xml, int64_t timecode) override {
            const std::lock_guard lock(owner.state_mutex_);
            seen.texts.push_back({xml, timecode});
        }

        test_plugin& owner;
        ZEM_recv_callbacks* callbacks;
        receiver seen;
    };

    struct send_instance final : send_inst_interface {
        send_instance(test_plugin& plugin, const plugin_send_settings& offer)
            : owner(plugin),
              callbacks(offer.callbacks),
              seen{or_empty(offer.settings->name), or_empty(offer.settings->groups)} {}

        void send_video(const plugin_video_frame* frame, ZEM_send_async_completion* completion) override {
            const size_t width = frame->width, rows = frame->height;
            const size_t alpha_rows = std::memcmp(&frame->fourcc, "UYVA", 4) == 0 ? rows : 0;
            video copy{*frame, std::vector<uint8_t>(width * 2 * rows), std::vector<uint8_t>(width * alpha_rows),
                       or_empty(frame->metadata)};
            copy_rows(copy.pixels.data(), width * 2, frame->data, frame->stride, width * 2, rows);
            copy_rows(copy.alpha.data(), width, frame->alpha, frame->alpha_stride, width, alpha_rows);
            take(seen.videos, std::move(copy), completion);
        }

        void send_audio(const plugin_audio_frame* frame, ZEM_send_async_completion* completion) override {
            const size_t count = frame->samples, bytes = count * sizeof(float);
            audio copy{*frame, std::vector<float>(count * frame->channels), or_empty(frame->metadata)};
            copy_rows(copy.samples.data(), bytes, frame->data, frame->channel_stride, bytes, frame->channels);
            take(seen.audios, std::move(copy), completion);
        }

        void send_metadata(const plugin_metadata_frame* frame, ZEM_send_async_completion* completion) override {
            take(seen.texts, {frame->text, frame->timecode}, completion);
        }

        template <class Frame>
        void take(std::vector<Frame>& frames, Frame frame, ZEM_send_async_completion* completion) {
            std::unique_lock lock(owner.state_mutex_);
            frames.push_back(std::move(frame));
            if (owner.holding_) return held.push_back(completion);
            lock.unlock();
            completion->completed();
        }

        void complete_held() {
            std::unique_lock lock(owner.state_mutex_);
            const auto completions = std::exchange(held, {});
            lock.unlock();
            for (auto* completion : completions) completion->completed();
        }

        test_plugin& owner;
        send_data_callbacks_type* callbacks;
        sender seen;
        std::vector<ZEM_send_async_completion*> held;
    };

    static std::string or_empty(const char* chars) { return chars ? chars : ""; }

    static void copy_rows(void* to, ptrdiff_t to_stride, const void* from, ptrdiff_t from_stride, size_t bytes,
                          ptrdiff_t rows) {
        for (ptrdiff_t y = 0; y < rows && bytes > 0; ++y) {
            std::memcpy(static_cast<char*>(to) + y * to_stride, static_cast<const char*>(from) + y * from_stride,
                        bytes);
        }
    }

    template <class Seen, class Instance>
    std::vector<Seen> snapshot(const std::list<Instance>& instances) {
        const std::lock_guard lock(state_mutex_);
        std::vector<Seen> copies;
        for (const Instance& instance : instances) copies.push_back(instance.seen);
        return copies;
    }

    template <class Delivery>
    bool deliver(size_t index, Delivery delivery) {
        const std::lock_guard lock(instances_mutex_);
        return index < receivers_.size() && delivery(*std::next(receivers_.begin(), index)->callbacks);
    }

    void add_listener(ZEM::find_changed_interface* listener) override {
        const std::lock_guard lock(list_mutex_);
        listeners_.push_back(listener);
    }

    void remove_listener(ZEM::find_changed_interface* listener) override {
        const std::lock_guard lock(list_mutex_);
        std::erase(listeners_, listener);
    }

    const ZEMlib_source* lock_sources(uint32_t* count) override {
        std::unique_lock lock(list_mutex_);
        if (array_.empty()) return nullptr;
        if (count) *count = static_cast<uint32_t>(array_.size());
        lock.release();
        return array_.data();
    }

    void unlock_sources() override { list_mutex_.unlock(); }

    bool create(plugin_recv_instance** instance, const recv_connect_settings* settings) override {
        const std::scoped_lock lock(list_mutex_, instances_mutex_, state_mutex_);
        if (std::ranges::count(sources_, settings->name, &source::name) == 0) return false;
        *instance = &receivers_.emplace_back(*this, *settings);
        return true;
    }

    void destroy(plugin_recv_instance* instance) override {
        const std::scoped_lock lock(instances_mutex_, state_mutex_);
        receivers_.remove_if([&](const recv_instance& open) { return &open == instance; });
    }

    bool create(ZEM::send_inst_interface** instance, const plugin_send_settings* settings) override {
        const std::scoped_lock lock(instances_mutex_, state_mutex_);
        if (accepting_) *instance = &senders_.emplace_back(*this, *settings);
        return accepting_;
    }

    void destroy(ZEM::send_inst_interface* instance) override {
        static_cast<send_instance*>(instance)->complete_held();
        const std::scoped_lock lock(instances_mutex_, state_mutex_);
        senders_.remove_if([&](const send_instance& live) { return &live == instance; });
    }

    std::mutex list_mutex_;
    std::vector<source> sources_;
    std::vector<ZEMlib_source> array_;
    std::vector<ZEM::find_changed_interface*> listeners_;

    // Instances come and go under both locks. The first is held while the library is called, which keeps them alive;
    // the second never is, so the library may call back in.
    std::mutex instances_mutex_;
    std::mutex state_mutex_;
    std::list<recv_instance> receivers_;
    std::list<send_instance> senders_;
    bool accepting_ = false;
    bool holding_ = false;
};

}  // namespace Vellumcore::ZEM::test
