// An application that loads the shipped library at run time. Its argument says what it does, and it prints "done" when
// it has done that. `send` and `receive` are the two ends of a stream; the others treat the library roughly.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <vector>

#include "platform/library.h"
#include "support/bytes.h"
#include "support/places.h"
#include "support/waiting.h"
#include "zem/zem.h"

using namespace Vellumcore::ZEM;

namespace {

const ZEMlib_v3* zem = nullptr;

template <class T>
T require(T value, const char* what) {
    if (value) return value;
    std::fprintf(stderr, "no %s\n", what);
    std::_Exit(1);
}

platform::library load() {
    auto library = platform::library::open(test::library_path());
    zem = require(library.find<decltype(&ZEMlib_v3_load)>("ZEMlib_v3_load"), "library")();
    require(zem->initialize(), "support");
    return library;
}

ZEMlib_send_handle make_sender() {
    const ZEMlib_send_settings settings{"Camera", nullptr, false, false};
    return require(zem->send_create(&settings), "sender");
}

ZEMlib_find_handle make_finder() {
    const ZEMlib_find_settings settings{true, nullptr, nullptr};
    return require(zem->find_create_v2(&settings), "finder");
}

ZEMlib_recv_handle make_receiver(const ZEMlib_source& source, int32_t bandwidth) {
    const ZEMlib_recv_settings settings{source, ZEMlib_colour_format_BGRX_BGRA, bandwidth, true};
    return require(zem->recv_create_v2(&settings), "receiver");
}

void send_picture(ZEMlib_send_handle sender) {
    // Large enough to be scaled for the preview. The memory stays, since sending goes on after the call.
    constexpr int width = 800, height = 450, row_bytes = 4 * width;
    static uint8_t pixels[row_bytes * height];
    zem->send_send_video_async_v2(sender, nullptr);
    for (int i = 0; i < row_bytes * height; ++i) pixels[i] = i % row_bytes / 16 * (i % 4 + 1) + i / row_bytes / 2;
    const ZEMlib_video_frame frame{width, height, ZEMlib_fourcc_BGRA, 25, 1, 0, ZEMlib_frame_format_progressive,
                                   0,     pixels, row_bytes};
    zem->send_send_video_async(sender, &frame);
}

std::string take_picture(ZEMlib_recv_handle receiver) {
    ZEMlib_video_frame frame{};
    require(zem->recv_capture(receiver, &frame, nullptr, nullptr, test::patience_ms), "picture");
    const uint32_t checksum = test::crc32({frame.data, static_cast<size_t>(frame.row_bytes * frame.height)});
    zem->recv_free_video(receiver, &frame);
    return std::to_string(frame.width) + 'x' + std::to_string(frame.height) + ' ' + std::to_string(checksum);
}

// Sends one picture, since the coding of a later one depends on those before it. Then passes its input on.
void send() {
    const auto library = load();
    const auto sender = make_sender();
    require(test::eventually([&] { return zem->send_get_no_connections(sender, 0) == 4; }), "receivers");
    send_picture(sender);
    for (std::string line; std::getline(std::cin, line);) std::cout << line << std::endl;
    zem->send_destroy(sender);
}

// Describes the first picture of the first source that it finds, in full and as a preview.
void receive() {
    const auto library = load();
    const auto finder = make_finder();
    const ZEMlib_source* source = nullptr;
    require(test::eventually([&] { return (source = zem->find_get_current_sources(finder, nullptr))->name; }),
            "source");
    std::printf("%s\n", source->address);
    for (const auto receiver :
         {make_receiver(*source, ZEMlib_bandwidth_full), make_receiver(*source, ZEMlib_bandwidth_preview)}) {
        std::printf("%s\n", take_picture(receiver).c_str());
    }
}

// A finder, and a sender that is busy sending to a receiver.
struct studio {
    void open() {
        finder = make_finder();
        sender = make_sender();
        receiver = make_receiver({"", "127.0.0.1:5961"}, ZEMlib_bandwidth_full);
        require(test::eventually([&] { return zem->send_get_no_connections(sender, 0) == 2; }), "connection");
        send_picture(sender);
        take_picture(receiver);
        send_picture(sender);
    }

    void close() const {
        zem->send_send_video_async(sender, nullptr);
        zem->send_destroy(sender);
        zem->recv_destroy(receiver);
        zem->find_destroy(finder);
        zem->destroy();
    }

    ZEMlib_find_handle finder;
    ZEMlib_send_handle sender;
    ZEMlib_recv_handle receiver;
} live;

void reload() {
    for (int round = 0; round < 5; ++round) {
        const auto library = load();
        live.open();
        live.close();
    }
}

void exit_while_live() {
    load().keep_loaded();
    live.open();
}

void unload_while_live() {
    auto library = load();
    live.open();
    library = {};
    // Time for the library's threads to run into code that is gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void destroy_from_a_library_at_exit() {
    exit_while_live();
    auto own_library = platform::library::open(test::module_path("last_words"));
    require(own_library.find<void (*)(void (*)())>("call_at_unload"), "module")([] { live.close(); });
    own_library.keep_loaded();
}

}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, void (*)()> actions{
        {"send", send},
        {"receive", receive},
        {"reload", reload},
        {"exit_while_live", exit_while_live},
        {"unload_while_live", unload_while_live},
        {"destroy_from_a_library_at_exit", destroy_from_a_library_at_exit},
    };
    actions.at(argc > 1 ? argv[1] : "")();
    std::puts("done");
}
