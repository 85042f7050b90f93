#include "support/places.h"

#include <fstream>
#include <mutex>
#include <random>

namespace Vellumcore::ZEM::test {

std::string program_path(const std::string& name) {
    return BUILD_FOLDER "/tests/" + name + PROGRAM_SUFFIX;
}
std::string library_path() {
    return LIBRARY_FILE;
}
std::string source_path(const std::string& relative) {
    return SOURCE_FOLDER "/" + relative;
}

namespace {

namespace fs = std::filesystem;

// Whatever the umask, only the owner may change what a test writes, so that the library trusts plug-ins there.
constexpr fs::perms folder_permissions = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms file_permissions =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

}  // namespace

std::string module_path(const std::string& name) {
    // The library loads a plug-in only from where nobody else can change it, which the checkout and its build folder
    // need not be: they may be another user's, or open to their group. So each process loads copies of its own, made
    // on first use, and always the same copy, since a library is loaded once by its path.
    static const temporary_folder copies;
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    const std::string file = name + MODULE_SUFFIX;
    const fs::path copy = copies.path() / file;
    const fs::path original = BUILD_FOLDER "/tests/" + file;
    if (!fs::exists(copy) && fs::exists(original)) {
        fs::copy_file(original, copy);
        // A module is run as a folder is entered, so it takes a folder's bits.
        fs::permissions(copy, folder_permissions);
    }
    return copy.string();
}

temporary_folder::temporary_folder() {
    do {
        path_ = fs::temp_directory_path() / ("zem-test-" + std::to_string(std::random_device()()));
    } while (!fs::create_directory(path_));
    fs::permissions(path_, folder_permissions);
}

temporary_folder::~temporary_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void temporary_folder::write(const std::filesystem::path& relative, const std::string& content) const {
    fs::path folder = path_;
    for (const fs::path& part : relative.parent_path()) {
        folder /= part;
        if (fs::create_directory(folder)) fs::permissions(folder, folder_permissions);
    }
    std::ofstream(path_ / relative, std::ios::binary) << content;
    fs::permissions(path_ / relative, file_permissions);
}

}  // namespace Vellumcore::ZEM::test
