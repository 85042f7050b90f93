// How a field is cut into macroblocks, and which of them each of its four slices holds.
#pragma once

namespace Vellumcore::ZEM {

inline constexpr int KvxMacroblockSize = 16;
inline constexpr int KvxSlicesPerField = 4;
inline constexpr int KvxEdgeSlice = 3;

// Slice s holds the whole columns of the macroblock rows s, s + 4, s + 8 and so on, a partial bottom row included.
// The last slice then holds the partial column at the right edge, one macroblock for every row of the field.
// Prediction starts afresh with every row and with every macroblock of that column.
struct KvxSliceGeometry {
    int width;
    int lines;  // Of the field: a progressive picture's height, or half an interlaced one's, rounded down.

    constexpr int whole_columns() const { return width / KvxMacroblockSize; }
    constexpr int rows() const { return (lines + KvxMacroblockSize - 1) / KvxMacroblockSize; }

    constexpr int lines_in_row(int row) const {
        const int left = lines - row * KvxMacroblockSize;
        return left < KvxMacroblockSize ? left : KvxMacroblockSize;
    }

    constexpr bool is_whole(int column, int row) const {
        return column < whole_columns() && row < lines / KvxMacroblockSize;
    }

    // Whole pixel pairs only, so one column left over makes no edge.
    constexpr int edge_width() const { return width % KvxMacroblockSize & ~1; }
    constexpr bool has_edge(int slice) const { return slice == KvxEdgeSlice && edge_width() != 0; }

    constexpr int rows_in_slice(int slice) const {
        return (rows() + KvxSlicesPerField - 1 - slice) / KvxSlicesPerField;
    }

    constexpr int macroblocks_in_slice(int slice) const {
        return rows_in_slice(slice) * whole_columns() + (has_edge(slice) ? rows() : 0);
    }
};

}  // namespace Vellumcore::ZEM
