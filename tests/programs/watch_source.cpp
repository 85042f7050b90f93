// watch_source NAME ADDRESS: receives a source until its input ends. For each line that it reads it prints how many
// pictures it has captured so far and the width of the last one.

#include <atomic>
#include <iostream>
#include <string>
#include <thread>

#include "support/application.h"

using namespace Vellumcore::ZEM::test;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const app_receiver receiver({.name = argv[1], .address = argv[2]});
    std::atomic<int> pictures = 0, width = 0;
    std::atomic<bool> done = false;
    std::jthread capturing([&] {
        while (!done) {
            if (const captured_video picture = receiver.video(100)) {
                width = picture.width;
                ++pictures;
            }
        }
    });
    for (std::string line; std::getline(std::cin, line);) std::cout << pictures << ' ' << width << std::endl;
    done = true;
}
