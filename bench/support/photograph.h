// A real photograph to measure on: the top left of flower.pnm from Debian's libjxl-testdata.
#pragma once

#include <cstdint>
#include <vector>

namespace Vellumcore::ZEM::bench {

// Packed rows. A size past the photograph's is filled with mirrored copies, and `shift` pans by that many pixels.
std::vector<uint8_t> photograph_bgrx(int width, int height, int shift = 0);
std::vector<uint8_t> photograph_uyvy(int width, int height, int shift = 0);

}  // namespace Vellumcore::ZEM::bench
