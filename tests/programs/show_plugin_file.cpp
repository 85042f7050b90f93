// Prints where the library looks for the plug-in file, or "none".
#include <iostream>

#include "platform/plugin_file.h"

int main() {
    const auto path = Vellumcore::ZEM::platform::plugin_file_path();
    std::cout << (path ? path->string() : "none") << std::endl;
}
