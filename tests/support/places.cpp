#include "support/places.h"

#include <fstream>
#include <random>

namespace Vellumcore::ZEM::test {

std::string program_path(const std::string& name) {
    return BUILD_FOLDER "/tests/" + name + PROGRAM_SUFFIX;
}
std::string module_path(const std::string& name) {
    return BUILD_FOLDER "/tests/" + name + MODULE_SUFFIX;
}
std::string library_path() {
    return LIBRARY_FILE;
}
std::string source_path(const std::string& relative) {
    return SOURCE_FOLDER "/" + relative;
}

temporary_folder::temporary_folder() {
    do {
        path_ = std::filesystem::temp_directory_path() / ("zem-test-" + std::to_string(std::random_device()()));
    } while (!std::filesystem::create_directory(path_));
}

temporary_folder::~temporary_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void temporary_folder::write(const std::filesystem::path& relative, const std::string& content) const {
    std::filesystem::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << content;
}

}  // namespace Vellumcore::ZEM::test
