// A claim on a name that all processes of the machine can see.
#pragma once

#include <memory>
#include <string>

namespace Vellumcore::ZEM::platform {

// The claim ends with the object, or with its process, however that ends.
class name_reservation {
public:
    explicit name_reservation(const std::string& name);
    ~name_reservation();

    // True when the name was claimed already, by this process or another, of any user. A system that can make no
    // claims at all refuses nobody.
    [[nodiscard]] bool was_taken() const { return was_taken_; }

private:
    struct claim;
    std::unique_ptr<claim> claim_;
    bool was_taken_ = false;
};

}  // namespace Vellumcore::ZEM::platform
