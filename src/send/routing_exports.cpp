// The routing family of the C interface. A router is a bare sender whose connection metadata names another source.
#include <array>

#include "core/c_interface.h"
#include "send/device_send.h"
#include "zem/zem.h"

using namespace Vellumcore::ZEM;

struct ZEMlib_router {
    // Nobody reads the texts that receivers send to a router.
    explicit ZEMlib_router(const ZEMlib_routing_settings& settings)
        : device({.name = settings.name, .groups = settings.groups}, [](const timed_text&) {}) {
        send_placeholder();
    }

    // It stays the latest picture, so each receiver gets it and has something to show before there is a route.
    void send_placeholder() {
        constexpr int32_t width = 16;
        constexpr int32_t height = 8;
        constexpr uint32_t black_pair = 0x10801080;
        std::array<uint32_t, width * height / 2> pixels{};
        pixels.fill(black_pair);
        const video_frame_desc picture{.width = width,
                                       .height = height,
                                       .aspect = 16.0F / 9,
                                       .rate_n = 30000,
                                       .rate_d = 1001,
                                       .timecode = synthesized_timecode,
                                       .data = reinterpret_cast<const uint8_t*>(pixels.data()),
                                       .stride = 2 * width};
        device.send_video(picture, nullptr, nullptr);
    }

    device_send device;
};

ZEMlib_routing_handle ZEMlib_routing_create(const ZEMlib_routing_settings* settings) {
    return settings ? guarded([&] { return new ZEMlib_router(*settings); }) : nullptr;
}

void ZEMlib_routing_destroy(ZEMlib_routing_handle router) {
    guarded([&] { delete router; });
}

bool ZEMlib_routing_change(ZEMlib_routing_handle router, const ZEMlib_source* source) {
    return router && guarded([&] { return router->device.set_route(source); });
}

bool ZEMlib_routing_clear(ZEMlib_routing_handle router) {
    return ZEMlib_routing_change(router, nullptr);
}
