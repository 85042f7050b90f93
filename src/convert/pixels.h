// Conversions of whole pictures between 32-bit RGB and UYVY or UYVA (BT.709, limited range), and the plane copy.
//
// Every plane is a pointer to its top row and a stride in bytes, which may be padded or negative. Nothing needs
// alignment, nothing outside the rows is read or written, and a width or height of 0 or less does nothing.
#pragma once

#include <cstdint>

namespace Vellumcore::ZEM {

// Chroma is picked, not averaged: Cb comes from the first pixel of a pair and Cr from the second. The last pixel of an
// odd row gives its Cb and Y alone. `bgrx_to_uyvy_2` is the library's own name for the exported `bgrx_to_uyvy`.
void bgrx_to_uyvy_2(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int width, int height);
void rgbx_to_uyvy(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int width, int height);

// As above, with the fourth bytes going to `alpha`. Unless null, `opaque` is told whether all of them were 255.
void bgra_to_uyva(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, uint8_t* alpha, int alpha_stride,
                  int width, int height, bool* opaque);
void rgba_to_uyva(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, uint8_t* alpha, int alpha_stride,
                  int width, int height, bool* opaque);

// Converts only the groups of eight pixels (pairs, after the last whole group) that differ from `reference`, and says
// whether there were any.
bool changed_bgrx_to_uyvy(const uint8_t* src, int src_stride, const uint8_t* reference, int reference_stride,
                          uint8_t* dst, int dst_stride, int width, int height);

// The fourth byte of every pixel becomes 255. The last pixel of an odd row borrows the Cr of the pair before it.
void uyvy_to_bgrx(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int width, int height);
void uyvy_to_rgbx(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int width, int height);

// As above, with the fourth bytes taken from `alpha`.
void uyva_to_bgra(const uint8_t* src, int src_stride, const uint8_t* alpha, int alpha_stride, uint8_t* dst,
                  int dst_stride, int width, int height);
void uyva_to_rgba(const uint8_t* src, int src_stride, const uint8_t* alpha, int alpha_stride, uint8_t* dst,
                  int dst_stride, int width, int height);

// The two planes must not overlap.
void copy_plane(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int64_t row_bytes, int height);

}  // namespace Vellumcore::ZEM
