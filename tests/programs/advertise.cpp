// advertise NAME PORT GROUPS: advertises a source until its input ends, and prints the source's full name first.
#include <iostream>
#include <string>

#include "discovery/advertisement.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const Vellumcore::ZEM::mdns source(argv[1], static_cast<uint16_t>(std::stoi(argv[2])), false, argv[3]);
    std::cout << source.get_name() << std::endl;
    for (std::string line; std::getline(std::cin, line);) continue;
}
