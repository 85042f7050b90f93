// Where tests find the files of the project and of the build, and where they may write.
#pragma once

#include <filesystem>
#include <string>

namespace Vellumcore::ZEM::test {

// What the build made of tests/programs/NAME.cpp and of tests/modules/NAME.cpp.
std::string program_path(const std::string& name);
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
