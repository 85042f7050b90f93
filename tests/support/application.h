// The C interface as a test application uses it, with owners for its handles and frames.
#pragma once

#include <memory>
#include <string>

#include "support/test_card.h"
#include "support/waiting.h"
#include "zem/zem.h"

namespace Vellumcore::ZEM::test {

// A captured frame, which is all zero when none came.
template <class Frame, void (*release)(ZEMlib_recv_handle, const Frame*)>
struct captured : Frame {
    captured() : Frame{} {}
    // The frame's pointers are copied, so the other one is emptied, or both destructors would
    // release the same buffer.
    captured(captured&& other) noexcept : Frame(other) { static_cast<Frame&>(other) = {}; }
    // Runs for empty and moved-from frames too, and names no receiver, since a captured frame does
    // not know its own.
    ~captured() { release(nullptr, this); }

    explicit operator bool() const { return this->data != nullptr; }
};

using captured_video = captured<ZEMlib_video_frame_v2, ZEMlib_recv_free_video_v2>;
using captured_audio = captured<ZEMlib_audio_frame_v2, ZEMlib_recv_free_audio_v2>;
using captured_text = captured<ZEMlib_metadata_frame, ZEMlib_recv_free_metadata>;

// The frame points at the caller's text, which must outlive it. The cast only satisfies the C
// type.
inline ZEMlib_metadata_frame text_frame(const char* text, int64_t timecode = 0) {
    return {0, timecode, const_cast<char*>(text)};
}

struct receiver_options {
    std::string name{};
    std::string address{};
    uint32_t colour_format = ZEMlib_colour_format_UYVY_BGRA;
    int32_t bandwidth = ZEMlib_bandwidth_full;
    bool keep_interlaced = true;
};

class app_receiver {
public:
    explicit app_receiver(const receiver_options& options) {
        // The settings borrow the strings of the options, so they are good for the create call
        // below and no longer.
        const ZEMlib_recv_settings settings{{options.name.c_str(), options.address.c_str()},
                                            options.colour_format,
                                            options.bandwidth,
                                            options.keep_interlaced};
        handle_.reset(ZEMlib_recv_create_v2(&settings));
    }

    // Lends the handle, so that the object can be passed straight to the C functions. It stays the
    // owner, and gives null after destroy().
    operator ZEMlib_recv_handle() const { return handle_.get(); }
    void destroy() { handle_.reset(); }

    captured_video video(uint32_t timeout_ms = patience_ms) const {
        // Passing null for the other two kinds asks for video alone. The call's result is not
        // needed: a frame that stays zero tests as false.
        captured_video frame;
        ZEMlib_recv_capture_v2(*this, &frame, nullptr, nullptr, timeout_ms);
        return frame;
    }

    captured_audio audio(uint32_t timeout_ms = patience_ms) const {
        captured_audio frame;
        ZEMlib_recv_capture_v2(*this, nullptr, &frame, nullptr, timeout_ms);
        return frame;
    }

    captured_text text(uint32_t timeout_ms = patience_ms) const {
        captured_text frame;
        ZEMlib_recv_capture_v2(*this, nullptr, nullptr, &frame, timeout_ms);
        return frame;
    }

    [[nodiscard]] bool becomes_connected(bool connected = true) const {
        // Asks for exactly one connection, or none, so a receiver with two would not count as
        // connected.
        return eventually([&] { return ZEMlib_recv_get_no_connections(*this) == (connected ? 1 : 0); });
    }

private:
    std::unique_ptr<ZEMlib_receiver, void (*)(ZEMlib_recv_handle)> handle_{nullptr, ZEMlib_recv_destroy};
};

// Sources are told apart by the width of their pictures.
inline bool comes_to_show(const app_receiver& receiver, int width) {
    // Captures wait only 100 ms each, so that the condition is tried again often. One that times
    // out has width 0 and does not match.
    return eventually([&] { return receiver.video(100).width == width; });
}

inline bool keeps_showing(const app_receiver& receiver, int width) {
    // Twenty captures in a row must match. A single timeout also fails, as its frame has width 0.
    for (int i = 0; i < 20; ++i) {
        if (receiver.video().width != width) return false;
    }
    return true;
}

using app_sender = std::unique_ptr<ZEMlib_sender, void (*)(ZEMlib_send_handle)>;
using app_router = std::unique_ptr<ZEMlib_router, void (*)(ZEMlib_routing_handle)>;

inline app_sender make_sender(const char* name, bool pace_video = false) {
    // The settings end with this function, while the sender lives on in the pointer, which carries
    // the function that destroys it.
    const ZEMlib_send_settings settings{name, nullptr, pace_video, false};
    return {ZEMlib_send_create(&settings), ZEMlib_send_destroy};
}

inline app_router make_router(const char* name) {
    const ZEMlib_routing_settings settings{name, nullptr};
    return {ZEMlib_routing_create(&settings), ZEMlib_routing_destroy};
}

inline void send_card(const app_sender& sender, const test_card& card, int64_t timecode = 0,
                      const char* metadata = nullptr) {
    // The pixels are freed on return, so only a send that is done with them by then will do here.
    std::vector<uint8_t> pixels = card.pixels();
    const ZEMlib_video_frame_v2 frame{
        card.width, card.rows(),   card.fourcc,      30000,    1001, 1.25F, card.frame_format,
        timecode,   pixels.data(), card.row_bytes(), metadata, 0};
    ZEMlib_send_send_video_v2(sender.get(), &frame);
}

inline void send_silence(const app_sender& sender, int64_t timecode = 0) {
    // 48 samples of one channel at 48000 Hz last 1 ms and take 192 bytes.
    float samples[48]{};
    const ZEMlib_audio_frame audio{48000, 1, 48, timecode, samples, sizeof samples};
    ZEMlib_send_send_audio(sender.get(), &audio);
}

// Owns copies of the strings, because a finder's list does not outlast the finder.
struct found_source {
    std::string name;
    std::string address;

    // Points into this object, so the record must not be used after it is gone or its strings
    // change.
    ZEMlib_source record() const { return {name.c_str(), address.c_str()}; }
};

// Waits until a finder lists a source with this name, on any machine. Empty when none does in time.
inline found_source find_source(const std::string& own_name) {
    const ZEMlib_find_settings settings{true, nullptr, nullptr};
    const ZEMlib_find_handle finder = ZEMlib_find_create_v2(&settings);
    found_source found;
    // The patience applies to each wait and not to the whole search, so a network whose list keeps
    // changing can prolong it.
    while (found.name.empty() && ZEMlib_find_wait_for_sources(finder, patience_ms)) {
        // The list ends with an entry that has no name. A null list is taken as empty.
        for (const ZEMlib_source* source = ZEMlib_find_get_current_sources(finder, nullptr); source && source->name;
             ++source) {
            // Names are listed as "STUDIO (Camera)", so "Camera" is found by the ending "
            // (Camera)", whatever the machine.
            if (std::string_view(source->name).ends_with(" (" + own_name + ")"))
                found = {source->name, source->address};
        }
    }
    // The strings were copied above, so nothing found still points into the finder.
    ZEMlib_find_destroy(finder);
    return found;
}

}  // namespace Vellumcore::ZEM::test
