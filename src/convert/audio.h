// Conversions between planar float audio and interleaved 16-bit or float audio.
//
// Planar channels start `channel_bytes` apart. A count of 0 or less converts nothing.
#pragma once

#include <cstdint>

namespace Vellumcore::ZEM {

// The float value that 16-bit full scale stands for: 10 ^ (level_db / 20).
float reference_level(int level_db);

// Gives sample x scale x 32767, truncated and clipped. A sample that is not a number gives 32767.
void planar_to_interleaved_16s(const float* src, int channel_bytes, int16_t* dst, int samples, int channels,
                               float scale);

// Gives sample x level / 32767.
void interleaved_16s_to_planar(const int16_t* src, float* dst, int channel_bytes, int samples, int channels,
                               float level);

void planar_to_interleaved_32f(const float* src, int channel_bytes, float* dst, int samples, int channels, float scale);
void interleaved_32f_to_planar(const float* src, float* dst, int channel_bytes, int samples, int channels, float scale);

}  // namespace Vellumcore::ZEM
