// The eight kinds of KVX stream, and the blocks that make up a macroblock of each.
#pragma once

#include <cstdint>
#include <optional>

namespace Vellumcore::ZEM {

enum class KvxChroma : uint8_t { c420, c422, c444 };

enum class KvxAlpha : uint8_t {
    none,
    lossless,  // A run-length coded 16x16 plane follows the colour blocks.
    dct,       // Four more blocks follow the colour blocks, coded like luma.
};

// The kind alone decides what a macroblock holds, whatever picture it was made from or is decoded into.
struct KvxStreamKind {
    uint32_t fourcc;  // Always the upper-case form.
    KvxChroma chroma;
    KvxAlpha alpha;
};

// Takes "KVX0" to "KVX5", "KVX7" and "KVX9", in upper or in lower case.
std::optional<KvxStreamKind> KvxParseFourcc(uint32_t fourcc);

// Each component has a DC predictor of its own.
enum KvxComponent : uint8_t { KvxComponentLuma, KvxComponentCb, KvxComponentCr, KvxComponentAlpha, KvxComponentCount };

// An 8x8 block, and where it lies among the samples of its component in the macroblock, counted in blocks.
struct KvxBlockPlace {
    KvxComponent component;
    uint8_t column;
    uint8_t row;
};

// The colour blocks in stream order: 4:2:0 has the first six, 4:2:2 the first eight, 4:4:4 all twelve. Alpha blocks
// follow in the order of the luma blocks.
inline constexpr KvxBlockPlace KvxColorBlockOrder[12] = {
    {KvxComponentLuma, 0, 0}, {KvxComponentLuma, 1, 0}, {KvxComponentLuma, 0, 1}, {KvxComponentLuma, 1, 1},
    {KvxComponentCb, 0, 0},   {KvxComponentCr, 0, 0},   {KvxComponentCb, 0, 1},   {KvxComponentCr, 0, 1},
    {KvxComponentCb, 1, 0},   {KvxComponentCr, 1, 0},   {KvxComponentCb, 1, 1},   {KvxComponentCr, 1, 1},
};

inline constexpr int KvxBlockCoefficients = 64;
inline constexpr int KvxLumaBlocks = 4;
inline constexpr int KvxAlphaBlocks = 4;
inline constexpr int KvxMaxBlocks = 16;

constexpr int KvxColorBlockCount(KvxChroma chroma) {
    return chroma == KvxChroma::c420 ? 6 : chroma == KvxChroma::c422 ? 8 : 12;
}

// The transformed blocks of a macroblock. A lossless alpha plane is not among them.
constexpr int KvxBlockCount(KvxChroma chroma, KvxAlpha alpha) {
    return KvxColorBlockCount(chroma) + (alpha == KvxAlpha::dct ? KvxAlphaBlocks : 0);
}

// The block that comes `index`th in a macroblock's bits.
constexpr KvxBlockPlace KvxBlockAt(KvxChroma chroma, int index) {
    if (index < KvxColorBlockCount(chroma)) return KvxColorBlockOrder[index];
    const KvxBlockPlace like_luma = KvxColorBlockOrder[index - KvxColorBlockCount(chroma)];
    return {KvxComponentAlpha, like_luma.column, like_luma.row};
}

}  // namespace Vellumcore::ZEM
