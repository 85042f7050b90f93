// The encoder written plainly, one sample and one bit at a time.
#include "codec/plain_encoder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "codec/core/code_words.h"
#include "codec/core/quantiser.h"

namespace Vellumcore::ZEM::test {
namespace {

using cs = KvxColorSpace;
using pixel = std::array<int, 4>;  // Y, Cb, Cr, alpha.

// One field of a picture: every `step`th line, starting at `first_line`.
struct field_view {
    const source_picture& picture;
    int first_line;
    int step;

    // The division rounds down, so the last line of an interlaced picture with an odd height
    // belongs to neither field.
    int lines() const { return picture.height / step; }
    // This and the next test rely on the order of the enumeration: two-plane layouts first, RGB
    // last.
    bool two_planes() const { return picture.color_space <= cs::ya44; }
    bool rgb() const { return picture.color_space >= cs::rgb24; }

    pixel at(int x, int y) const {
        const KvxSourcePicture view = picture.view();
        const uint8_t* p = view.first.line(first_line + y * step);
        if (two_planes()) return with_chroma_plane(p, x, y);
        // Two pixels share a group of four bytes, so pixels 4 and 5 both take their chroma from
        // the group at byte 8.
        const int pair = x / 2 * 4;
        switch (picture.color_space) {
            case cs::yuy2: return {p[2 * x], p[pair + 1], p[pair + 3], 255};
            case cs::uyvy: return {p[2 * x + 1], p[pair], p[pair + 2], 255};
            case cs::uyva: return {p[2 * x + 1], p[pair], p[pair + 2], alpha_plane(x, y)};
            case cs::ayuv: return {p[4 * x + 1], p[4 * x + 2], p[4 * x + 3], p[4 * x]};
            case cs::rgb24: return converted(p + 3 * x, 255);
            default: return converted(p + 4 * x, p[4 * x + 3]);
        }
    }

    int alpha_plane(int x, int y) const { return picture.view().second.line(first_line + y * step)[x]; }

    pixel with_chroma_plane(const uint8_t* p, int x, int y) const {
        const cs layout = picture.color_space;
        int line = first_line + (layout == cs::nv12 || layout == cs::ya20 ? y / 2 : y) * step;
        if (line >= KvxSecondPlaneLines(layout, picture.height)) line = std::max(line - step, 0);
        // With full chroma each pixel has its own pair of bytes. Otherwise two pixels share one,
        // and x = 5 reads bytes 4 and 5.
        const uint8_t* c =
            picture.view().second.line(line) + (layout == cs::nv24 || layout == cs::ya44 ? 2 * x : x & ~1);
        return layout <= cs::nv24 ? pixel{p[x], c[0], c[1], 255} : pixel{p[2 * x], c[0], c[1], p[2 * x + 1]};
    }

    static pixel converted(const uint8_t* bgr, int alpha) {
        const auto mix = [&](int b, int g, int r, int offset) {
            // Each product is cut to its upper part before the sum, and adding first would change
            // some results. White gives 799 + 4112 + 2096 + 528 = 7535 for luma, and 7535 >> 5 is
            // 235; black gives 528 >> 5 = 16.
            return ((b * bgr[0] >> 8) + (g * bgr[1] >> 8) + (r * bgr[2] >> 8) + offset) >> 5;
        };
        return {mix(803, 4129, 2105, 528), mix(3596, -2383, -1211, 4112), mix(-581, -3014, 3596, 4112), alpha};
    }
};

class macroblock {
public:
    macroblock(const plain_settings& settings, const field_view& field, int column, int row)
        : field_(field),
          kind_(settings.layout()),
          quantiser_(KvxMakeQuantiser(settings.quality)),
          left_(16 * column),
          top_(16 * row),
          width_(std::min(16, field.picture.width - left_)),
          lines_(std::min(16, field.lines() - top_)) {
        // These are the two packed layouts whose alpha, or lack of it, is just what the stream
        // kind codes.
        const bool live = (layout() == cs::uyvy && kind_.alpha == KvxAlpha::none) ||
                          (layout() == cs::uyva && kind_.alpha == KvxAlpha::dct);
        // A whole macroblock of such a picture goes another way above the ssse3 level, with
        // different rounding in the transform and different chroma lines for 4:2:0. Macroblocks
        // cut off at an edge do not.
        row_encoder_ = live && settings.cpu != cpu_level::ssse3 && width_ == 16 && lines_ == 16;
        if (field.two_planes() && width_ == 16 && lines_ > 1) lines_ -= lines_ % 2;
    }

    plain_block levels(KvxBlockPlace place) const {
        plain_block block;
        for (int i = 0; i < 64; ++i) {
            block[i] = sample(place.component, 8 * place.column + i % 8, 8 * place.row + i / 8);
        }
        block = plain_forward_dct(block, row_encoder_ ? KvxColumnPass::rounded : KvxColumnPass::truncated);
        // A flat block of 128 transforms to 8 * 128 = 1024, so mid-grey becomes level 0. That fits
        // predictors that start at 0.
        block[0] -= 1024;
        // The multiplier is a fraction of 32768, and adding half of that rounds to nearest. The
        // shift rounds down, so an exact half goes up for negative values too.
        for (int i = 0; i < 64; ++i) block[i] = (block[i] * quantiser_.multipliers[i] + 16384) >> 15;
        return block;
    }

    int sample(KvxComponent component, int x, int y) const {
        if (component == KvxComponentAlpha) return alpha(x, y);
        if (component == KvxComponentLuma || kind_.chroma == KvxChroma::c444) return padded(component, x, y);
        if (kind_.chroma == KvxChroma::c422) return padded(component, 2 * x, y);
        y = std::min(y, (lines_ - 1) / 2);
        const int upper = padded(component, 2 * x, 2 * y), lower = padded(component, 2 * x, 2 * y + 1);
        if (field_.two_planes()) return (upper + lower + 1) / 2;
        return layout() <= cs::uyva && !row_encoder_ && y % 2 == 0 ? lower : upper;
    }

private:
    cs layout() const { return field_.picture.color_space; }

    int padded(KvxComponent component, int x, int y) const {
        // Right of the picture the samples are 128. Outside RGB an odd last column counts as
        // missing too, because pixels come in pairs: a width of 7 leaves 6. Below the picture the
        // last line is repeated.
        if (x >= (field_.rgb() ? width_ : width_ / 2 * 2)) return 128;
        return field_.at(left_ + x, top_ + std::min(y, lines_ - 1))[component];
    }

    int alpha(int x, int y) const {
        if (!KvxTraitsOf(layout()).has_alpha) return 255;
        if (layout() != cs::uyva) return padded(KvxComponentAlpha, x, y);
        // A separate alpha plane has its own edges: 255 below the picture, 128 to the right, and
        // 255 in the corner, since the line is tested first. An odd last column is kept.
        return y >= lines_ ? 255 : x >= width_ ? 128 : field_.alpha_plane(left_ + x, top_ + y);
    }

    field_view field_;
    KvxStreamKind kind_;
    KvxQuantiser quantiser_;
    int left_, top_, width_, lines_;
    bool row_encoder_;
};

// The macroblocks of one row from `first` up to `end`, with fresh predictors.
void put_run(plain_bit_string& out, const plain_settings& settings, const field_view& field,
             const source_picture* previous, int row, int first, int end) {
    const KvxStreamKind kind = settings.layout();
    // A run stands alone: DC predictors start at 0 and the alpha line above at 255, whatever the
    // run before it ended with. Within the run both carry over from one macroblock to the next.
    int predictors[4] = {};
    std::array<int, 16> above;
    above.fill(255);
    for (int column = first; column < end; ++column) {
        const macroblock now(settings, field, column, row);
        for (int index = 0; index < KvxBlockCount(kind.chroma, kind.alpha); ++index) {
            const KvxBlockPlace place = KvxBlockAt(kind.chroma, index);
            plain_block levels = now.levels(place);
            if (previous) {
                const plain_block before =
                    macroblock(settings, {*previous, field.first_line, field.step}, column, row).levels(place);
                // The difference is taken between quantised levels, not between samples, so both
                // pictures must go through the same rounding. The DC predictors then follow the
                // differences.
                for (int i = 0; i < 64; ++i) levels[i] -= before[i];
            }
            out.put_block(levels, predictors[place.component] - levels[0],
                          place.component == KvxComponentCb || place.component == KvxComponentCr);
            predictors[place.component] = levels[0];
        }
        if (kind.alpha != KvxAlpha::lossless) continue;
        std::vector<int> plane(256);
        for (int i = 0; i < 256; ++i) plane[i] = now.sample(KvxComponentAlpha, i % 16, i / 16);
        out.put_alpha_plane(plane, above);
    }
}

void append_field(frame_bytes& frame, const plain_settings& settings, const field_view& field,
                  const source_picture* previous) {
    // Columns count whole macroblocks only, whereas rows are rounded up: 17 lines make 2 rows, the
    // second of which is padded.
    const int columns = field.picture.width / 16, rows = (field.lines() + 15) / 16;
    for (int slice = 0; slice < 4; ++slice) {
        plain_bit_string out;
        // Room for the slice's byte count, which is known only after the last run.
        out.put(0, 24);
        for (int row = slice; row < rows; row += 4) put_run(out, settings, field, previous, row, 0, columns);
        // The partial column at the right edge goes into slice 3 for all rows, after that slice's
        // own rows, with each macroblock as a run of its own. It needs at least two pixels, so a
        // width of 17 has none.
        for (int row = 0; row < rows && slice == 3 && field.picture.width % 16 >= 2; ++row) {
            put_run(out, settings, field, previous, row, columns, columns + 1);
        }
        KvxWriteByteCount(out.bytes.data(), out.bytes.size());
        frame.insert(frame.end(), out.bytes.begin(), out.bytes.end());
    }
}

std::array<int, 8> transform_column(const plain_block& samples, int column, KvxColumnPass pass) {
    const auto x = [&](int line) { return 8 * samples[8 * line + column]; };
    const auto high = [](int a, int factor) { return a * factor >> 16; };
    const auto by_cos4 = [&](int a) {
        // 23170 / 32768 is the cosine of a quarter of pi. The two passes differ in rounding: for a
        // = 8 the rounded one gives 6 and the truncated one 5.
        return pass == KvxColumnPass::rounded ? (a * 23170 + 16384) >> 15 : high(2 * a, 23170);
    };
    const int s07 = x(0) + x(7), s16 = x(1) + x(6), s25 = x(2) + x(5), s34 = x(3) + x(4);
    const int d07 = x(0) - x(7), d16 = x(1) - x(6), d25 = x(2) - x(5), d34 = x(3) - x(4);
    const int a = s07 - s34, b = s16 - s25;
    const int e = by_cos4(d16 - d25), f = by_cos4(d16 + d25) | (pass == KvxColumnPass::truncated);
    const int g = d34 - e, h = d07 - f, i = d07 + f, j = d34 + e;
    // The factors of high() are tangents in 65536ths. The largest, 43790, does not fit a signed
    // 16-bit factor, so it is written as 43790 - 65536 = -21746 and the whole value is added on
    // its own. The cosines still missing from the results are contained in the table of
    // row_weight.
    return {s07 + s34 + s16 + s25, i + high(j, 13036),      (a + high(b, 27146)) | 1, h - g - high(g, -21746),
            s07 + s34 - s16 - s25, g + h + high(h, -21746), (high(a, 27146) - b) | 1, high(i, 13036) - j};
}

// The weight of sample x in frequency u, from the cosines of one row of the transform.
int row_weight(int v, int u, int x) {
    static constexpr int cosines[4][9] = {{0, 22725, 21407, 19266, 16384, 12873, 8867, 4520},
                                          {0, 31521, 29692, 26722, 22725, 17855, 12299, 6270},
                                          {0, 29692, 27969, 25172, 21407, 16819, 11585, 5906},
                                          {0, 26722, 25172, 22654, 19266, 15137, 10426, 5315}};
    // Rows v and 8 - v share a table, so row 5 uses that of row 3, and row 4 uses that of row 0.
    const int* cosine = cosines[std::min(v, 8 - v) % 4];
    if (u == 0) return cosine[4];
    // For u = 1, sample 0 has the angle 15 and gets cosine[1], while sample 7 has the angle 1 and
    // gets -cosine[1]. The zero at index 0 is not reached.
    const int angle = std::abs((2 * x + 1) * u % 32 - 16);  // In sixteenths of pi, counted back from pi.
    return angle < 8 ? -cosine[angle] : cosine[16 - angle];
}

}  // namespace

KvxStreamKind plain_settings::layout() const {
    // A kind that is no known fourcc makes value() throw.
    const KvxStreamKind named = KvxParseFourcc(kind).value();
    return {kind, chroma.value_or(named.chroma), named.alpha};
}

plain_block plain_forward_dct(const plain_block& samples, KvxColumnPass pass) {
    std::array<int, 8> columns[8];
    for (int x = 0; x < 8; ++x) columns[x] = transform_column(samples, x, pass);
    plain_block result;
    for (int i = 0; i < 64; ++i) {
        const int v = i / 8, u = i % 8;
        int64_t sum = 0;
        for (int x = 0; x < 8; ++x) sum += columns[x][v] * row_weight(v, u, x);
        const int offset = u % 4 == 0 && v % 4 == 0 ? 6 : i == 8 ? 10 : 8;
        // A flat block of s has 64 * s in row 0 of every column. Eight of these times 16384 make
        // 128 * s after the shift by 16 and 8 * s after the shift by 4, and the offset is too
        // small to change that.
        result[i] = static_cast<int>((sum >> 16) + offset) >> 4;
    }
    return result;
}

void plain_bit_string::put(uint32_t bits, int count) {
    for (int i = 0; i < count; ++i, ++length) {
        // Bits go in lowest first, and a new byte starts as 0 whenever the length reaches a
        // multiple of 8.
        if (length % 8 == 0) bytes.push_back(0);
        bytes.back() |= (bits >> i & 1) << length % 8;
    }
}

void plain_bit_string::put_block(const plain_block& levels, int dc_difference, bool chroma) {
    // The difference wraps into 12 signed bits, so 2050 is coded as -2046.
    const int dc = ((dc_difference + 2048) & 4095) - 2048;
    const auto size = static_cast<int>(std::bit_width(static_cast<unsigned>(std::abs(dc))));
    const KvxCode size_word = (chroma ? KvxChromaDcSizeCodeWords : KvxLumaDcSizeCodeWords)[size];
    put(size_word.bits, size_word.length);
    put(dc < 0 ? dc - 1 : dc, size);

    for (int position = 1, run = 0; position < 64; ++position, ++run) {
        const int level = levels[KvxZigzag[position]];
        if (level == 0) continue;
        // The table is searched for the exact pair of run and level without sign; the sign follows
        // the word as one bit.
        const auto* own =
            std::find_if(std::begin(KvxAcCodeWords), std::end(KvxAcCodeWords),
                         [&](const KvxAcCodeWord& pair) { return pair.run == run && pair.level == std::abs(level); });
        if (own != std::end(KvxAcCodeWords)) {
            put(own->word.bits, own->word.length);
            put(level < 0, 1);
        } else {
            // The escape has 24 bits: 6 of marker, 6 of run, and 12 of the level plus 2048. A run
            // of 3 and a level of 50 give 0x8320E0.
            put(0x20 | run << 6 | (level + 2048) << 12, 24);
        }
        // The loop adds one before the next position, so the run starts again at 0.
        run = -1;
    }
    put(6, 4);
}

void plain_bit_string::put_alpha_plane(const std::vector<int>& samples, std::array<int, 16>& above) {
    for (int i = 0, run = 0; i < 256; ++i, ++run) {
        // The change is kept modulo 256: from 0 above to 255 it is -255, which becomes 1.
        const auto change = static_cast<int8_t>(above[i % 16] - samples[i]);
        above[i % 16] = samples[i];
        if (change != 0) {
            // The run of unchanged samples takes 1, 4 or 10 bits. The longest run is 127, as runs
            // end with each half of the plane, and 8 * 127 + 7 = 1023 just fits 10 bits.
            run == 0 ? put(0, 1) : run <= 4 ? put(4 * run - 3, 4) : put(8 * run + 7, 10);
            const int negative = change < 0, size = std::abs(change);
            size == 1   ? put(1 + 2 * negative, 2)
            : size <= 5 ? put(2 + 4 * negative + 8 * (size - 2), 5)
                        : put(4 * change, 10);
            run = -1;
        }
        // Each half of 128 samples has its own end code, and unchanged samples before it need no
        // code of their own.
        if (i % 128 == 127) {
            put(3, 3);
            run = -1;
        }
    }
}

frame_bytes plain_frame(const plain_settings& settings, const source_picture& picture, const source_picture* previous) {
    // The first byte tells plain from difference frames: the quality, or 50 less. The three after
    // it are an offset, which stays at 4 in a progressive frame and otherwise is set to the start
    // of the second field once the first is complete.
    frame_bytes frame = {static_cast<uint8_t>(settings.quality - (previous ? 50 : 0)), 4, 0, 0};
    append_field(frame, settings, {picture, 0, settings.interlaced ? 2 : 1}, previous);
    if (settings.interlaced) {
        KvxWriteByteCount(&frame[1], frame.size());
        append_field(frame, settings, {picture, 1, 2}, previous);
    }
    return frame;
}

}  // namespace Vellumcore::ZEM::test
