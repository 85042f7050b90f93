// The horizontal half of general resampling: a table of which two source bytes make each byte of a row.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/filter_step.h"
#include "convert/image_plane.h"

namespace Vellumcore::ZEM {

class filter_program {
public:
    // Does nothing when the program was last built for the same arguments. Widths are positive, and even for UYVY.
    void build(plane_format format, int source_width, int target_width);

    // Reads only the source row and writes only the target row.
    void filter_row(const uint8_t* source, uint8_t* target) const;

private:
    plane_format format_ = plane_format::plane8;
    int source_width_ = 0;
    int target_width_ = 0;
    filter_form form_ = filter_form::narrow;
    std::vector<filter_entry> entries_;
};

}  // namespace Vellumcore::ZEM
