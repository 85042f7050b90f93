// The scaler's arithmetic byte by byte, to check the vector code against.
#pragma once

#include "convert/test_plane.h"

namespace Vellumcore::ZEM::test {

struct scaling {
    int sw, sh, dw, dh;
};

// `src` and the result are packed rows of `pixel_bytes` a pixel: 2 for UYVY, 1 for a plane.
bytes plain_scale(const bytes& src, int pixel_bytes, scaling sizes);

}  // namespace Vellumcore::ZEM::test
