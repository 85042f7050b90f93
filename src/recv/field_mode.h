// How a received picture relates to fields. The wire and the plug-ins number this one way, the C interface another.
#pragma once

#include <cstdint>

#include "zem/plugin.h"

namespace Vellumcore::ZEM::Receive {

enum field_mode : int32_t { progressive, first_field, second_field, interleaved };

constexpr field_mode field_mode_of(int32_t number) {
    return number >= progressive && number <= interleaved ? static_cast<field_mode>(number) : progressive;
}

constexpr bool is_lone_field(int32_t mode) {
    return mode == first_field || mode == second_field;
}

// The rows of the whole frame that a picture is, or is one field of.
constexpr int64_t frame_height(const recv_video_info& info) {
    return int64_t{info.height} * (is_lone_field(info.frame_format) ? 2 : 1);
}

}  // namespace Vellumcore::ZEM::Receive
