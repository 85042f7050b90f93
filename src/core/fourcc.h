// Four-character codes.
#pragma once

#include <cstdint>

namespace Vellumcore::ZEM {

// The first character goes into the lowest byte.
constexpr uint32_t make_fourcc(const char (&text)[5]) {
    uint32_t code = 0;
    for (int i = 3; i >= 0; --i) code = code << 8 | static_cast<uint8_t>(text[i]);
    return code;
}

}  // namespace Vellumcore::ZEM
