// Where tests find the files of the project and of the build, and where they may write.
#pragma once

#include <filesystem>
#include <string>

namespace Vellumcore::ZEM::test {

// What the build made of tests/programs/NAME.cpp.
std::string program_path(const std::string& name);
// A copy of what the build made of tests/modules/NAME.cpp, in a folder that only this process's user may change, as
// the library asks of a plug-in. It is the same copy for the whole process, and lasts as long. A module that the build
// did not make is not there.
std::string module_path(const std::string& name);
// The library that ships.
std::string library_path();
// A file of the project, such as "scripts/private-net".
std::string source_path(const std::string& relative);

// A new, empty folder that goes with the object.
class temporary_folder {
public:
    temporary_folder();
    temporary_folder(const temporary_folder&) = delete;
    temporary_folder& operator=(const temporary_folder&) = delete;
    ~temporary_folder();

    const std::filesystem::path& path() const { return path_; }
    // Writes a file inside it, with the folders that lead there.
    void write(const std::filesystem::path& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
};

}  // namespace Vellumcore::ZEM::test
