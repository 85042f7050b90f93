// list_sources COUNT [EXTRA_ADDRESSES]: waits until it finds that many sources, prints them, and exits with its finder
// still alive.
#include <cstdio>
#include <string>

#include "zem/zem.h"

ZEMlib_find_handle finder;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const ZEMlib_find_settings settings{true, nullptr, argv[2]};
    finder = ZEMlib_find_create_v2(&settings);
    uint32_t count = 0;
    const ZEMlib_source* source = ZEMlib_find_get_current_sources(finder, &count);
    while (source && count < std::stoul(argv[1])) source = ZEMlib_find_get_sources(finder, &count, UINT32_MAX);
    if (!source) return 1;
    for (; source->name; ++source) std::printf("%s at %s\n", source->name, source->address);
}
