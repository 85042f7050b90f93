// Writing a new file that only its owner can read.
#pragma once

#include <cstdint>
#include <span>

namespace Vellumcore::ZEM::platform {

class private_file {
public:
    // Not open if anything of that name exists, a link included. A relative name is in the current directory.
    explicit private_file(const char* name);
    private_file(const private_file&) = delete;
    private_file& operator=(const private_file&) = delete;
    ~private_file();

    bool is_open() const { return handle_ != no_handle; }

    // Appends as many of the bytes as the system takes.
    void write(std::span<const uint8_t> bytes) const;

private:
    static constexpr intptr_t no_handle = -1;

    intptr_t handle_;
};

}  // namespace Vellumcore::ZEM::platform
