// send_cards NAME WIDTH FAILOVER: publishes small pictures of that width until it is killed.

#include <thread>

#include "support/application.h"

using namespace Vellumcore::ZEM::test;

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const app_sender sender = make_sender(argv[1]);
    const ZEMlib_source failover{argv[3], nullptr};
    ZEMlib_send_set_failover(sender.get(), &failover);
    while (sender) {
        send_card(sender, {std::stoi(argv[2]), 16, ZEMlib_fourcc_UYVY});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 1;
}
