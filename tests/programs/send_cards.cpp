// send_cards NAME WIDTH FAILOVER [HEIGHT]: publishes about fifty pictures a second of that size until it is killed.
// Without a height they are test cards 16 rows high; with one they are noise, which codes to large messages.

#include <thread>

#include "support/application.h"
#include "support/bytes.h"

using namespace Vellumcore::ZEM::test;

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) return 2;
    const app_sender sender = make_sender(argv[1]);
    const ZEMlib_source failover{argv[3], nullptr};
    ZEMlib_send_set_failover(sender.get(), &failover);
    const int width = std::stoi(argv[2]), height = argc == 5 ? std::stoi(argv[4]) : 0;
    std::vector<uint8_t> noise = random_bytes(static_cast<size_t>(2 * width) * height);
    const ZEMlib_video_frame_v2 noisy{
        width, height,       ZEMlib_fourcc_UYVY, 50,      1, 0, ZEMlib_frame_format_progressive,
        0,     noise.data(), 2 * width,          nullptr, 0};
    while (sender) {
        if (height > 0) {
            ZEMlib_send_send_video_v2(sender.get(), &noisy);
        } else {
            send_card(sender, {width, 16, ZEMlib_fourcc_UYVY});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 1;
}
