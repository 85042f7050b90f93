/*
 * Makes up random fields as bits and works out, next to them, the pixels that a decoder has to
 * give. make_up walks the macroblocks, and for each block it writes the codes, moves the DC
 * predictor, rebuilds the samples and stores them in planes_, which draw later turns into the
 * output layout. The arithmetic imitates 16-bit steps, wrapping in some places and saturating in
 * others, since results are compared byte for byte. saved_ carries coefficients from one field to
 * the next, so fields have to be made up in decoding order.
 */
#include "codec/decoder_model.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "codec/core/frame_format.h"
#include "codec/core/quantiser.h"

namespace Vellumcore::ZEM::test {
namespace {

using enum KvxColorSpace;
using eight = std::array<int, 8>;

int between(std::mt19937& random, int low, int high) {
    return low + static_cast<int>(random() % (high - low + 1));
}

// Keeps the low 16 bits, so 32768 becomes -32768, where saturate would stop at 32767.
int wrap(int value) {
    return static_cast<int16_t>(value);
}

int saturate(int value) {
    return std::clamp(value, -32768, 32767);
}

eight row_pass(const eight& x, int row) {
    constexpr int factors[4][7] = {{16384, 21407, 8867, 22725, 19266, 12873, 4520},
                                   {22725, 29692, 12299, 31521, 26722, 17855, 6270},
                                   {21407, 27969, 11585, 29692, 25172, 16819, 5906},
                                   {19266, 25172, 10426, 26722, 22654, 15137, 5315}};
    // The first entry also rounds for the column pass: 65536 >> 11 is 32, half of one step of the
    // shift by 6 there. An x[0] of 1024 alone gives 8192 + 32 in each place, and 8224 >> 6 is 128.
    constexpr int bias[8] = {65536, 3597, 2260, 1203, 0, 120, 512, 512};
    const auto [c4, c2, c6, c1, c3, c5, c7] = factors[row < 4 ? row : (8 - row) % 4];
    const int even[4] = {c4 * x[0] + c2 * x[2] + c4 * x[4] + c6 * x[6], c4 * x[0] + c6 * x[2] - c4 * x[4] - c2 * x[6],
                         c4 * x[0] - c6 * x[2] - c4 * x[4] + c2 * x[6], c4 * x[0] - c2 * x[2] + c4 * x[4] - c6 * x[6]};
    const int odd[4] = {c1 * x[1] + c3 * x[3] + c5 * x[5] + c7 * x[7], c3 * x[1] - c7 * x[3] - c1 * x[5] - c5 * x[7],
                        c5 * x[1] - c1 * x[3] + c7 * x[5] + c3 * x[7], c7 * x[1] - c5 * x[3] + c3 * x[5] - c1 * x[7]};
    eight y;
    for (int k = 0; k < 4; ++k) {
        y[k] = saturate((even[k] + bias[row] + odd[k]) >> 11);
        y[7 - k] = saturate((even[k] + bias[row] - odd[k]) >> 11);
    }
    return y;
}

eight column_pass(const eight& y) {
    const auto s = saturate;
    const auto high = [](int a, int k) { return a * k >> 16; };
    const int tp04 = s(y[0] + y[4]), tm04 = s(y[0] - y[4]);
    const int tp26 = s(y[2] + high(y[6], 27146)), tm26 = s(high(y[2], 27146) - y[6]);
    const int tp17 = s(y[1] + high(y[7], 13036)), tm17 = s(high(y[1], 13036) - y[7]);
    // The factor 43790 does not fit a signed 16-bit number, so it is written less 65536, as
    // -21746, and the value is added back.
    const int tp35 = s(s(high(y[5], -21746) + y[5]) + y[3]), tm35 = s(s(high(y[3], -21746) + y[3]) - y[5]);
    const int p = s(tp17 - tp35), q = s(tm17 + tm35);
    const int a[4] = {s(tp04 + tp26), s(tm04 + tm26), s(tm04 - tm26), s(tp04 - tp26)};
    // Doubling after the shift loses the lowest bit, which has to stay so: 5 * 23170 >> 16 is 1
    // and gives 2, where doubling first would give 3.
    const int b[4] = {s(tp17 + tp35), s(2 * high(s(p + q), 23170)), s(2 * high(s(p - q), 23170)), s(tm17 - tm35)};
    eight samples;
    for (int k = 0; k < 4; ++k) {
        samples[k] = std::clamp(s(a[k] + b[k]) >> 6, 0, 255);
        samples[7 - k] = std::clamp(s(a[k] - b[k]) >> 6, 0, 255);
    }
    return samples;
}

std::array<int, 64> inverse_transform(std::array<int, 64> block) {
    eight rows[8];
    for (int row = 0; row < 8; ++row) {
        std::copy_n(block.begin() + 8 * row, 8, rows[row].begin());
        rows[row] = row_pass(rows[row], row);
    }
    for (int x = 0; x < 8; ++x) {
        eight column;
        for (int y = 0; y < 8; ++y) column[y] = rows[y][x];
        column = column_pass(column);
        for (int y = 0; y < 8; ++y) block[8 * y + x] = column[y];
    }
    return block;
}

// Sums are in 32nds of a level, and the 16 in luma rounds the last shift: a grey y of 235 gives
// 8156 + 16 = 8172, so 255. Each product is shifted by itself, and merging them would change some
// results by one.
std::array<int, 3> to_bgr(int y, int cb, int cr) {
    const int luma = (9535 * (y - 16) >> 8) + 16;
    const auto level = [](int sum) { return std::clamp(sum >> 5, 0, 255); };
    return {level(luma + (16531 * (cb - 128) >> 8)), level(luma + (3202 * (128 - cb) >> 8) + (6659 * (128 - cr) >> 8)),
            level(luma + (13074 * (cr - 128) >> 8))};
}

bool is_packed_422(KvxColorSpace output) {
    return output == yuy2 || output == uyvy || output == uyva;
}

}  // namespace

bit_string& bit_string::put(std::string_view text) {
    for (const char bit : text) {
        if (bit == '0' || bit == '1') put({bit == '1', 1});
    }
    return *this;
}

// The first bit of a code is its lowest, and each byte fills from its lowest bit up. Bits above
// the length are ignored.
bit_string& bit_string::put(KvxCode code) {
    for (int i = 0; i < code.length; ++i, ++size_) {
        if (size_ % 8 == 0) bytes_.push_back(0);
        bytes_.back() |= (code.bits >> i & 1) << size_ % 8;
    }
    return *this;
}

bit_string& bit_string::put(KvxComponent component, const coded_block& block) {
    const int difference = block.dc_difference;
    const int size = static_cast<int>(std::bit_width(static_cast<unsigned>(std::abs(difference))));
    put((component == KvxComponentCb || component == KvxComponentCr ? KvxChromaDcSizeCodeWords
                                                                    : KvxLumaDcSizeCodeWords)[size]);
    // A negative value gets 2^size - 1 added, which leaves its top bit clear: -5 has size 3 and
    // becomes 010, while 5 stays 101. Zero has size 0 and puts nothing.
    put({static_cast<uint32_t>(difference < 0 ? difference + (1 << size) - 1 : difference), size});
    for (const run_level& code : block.levels) {
        const auto* const word = std::ranges::find_if(KvxAcCodeWords, [&](const KvxAcCodeWord& candidate) {
            return candidate.run == code.run && candidate.level == std::abs(code.level);
        });
        if (word != std::end(KvxAcCodeWords)) {
            put(word->word).put({code.level < 0, 1});
        } else {
            // The escape for pairs without a word: 6 bits of run, then 12 of level plus 2048, so
            // -2048 is sent as 0 and 2047 as 4095.
            put("000001").put({static_cast<uint32_t>(code.run), 6}).put({static_cast<uint32_t>(code.level + 2048), 12});
        }
    }
    return put("0110");
}

std::vector<uint8_t> frame_of(int quality_byte, const std::vector<field_bits>& fields) {
    std::vector<uint8_t> frame = {static_cast<uint8_t>(quality_byte), 0, 0, 0};
    for (const field_bits& field : fields) {
        // Written again for each field, so it ends up as the offset of the last one: 4 with a
        // single field, the start of the second with two.
        KvxWriteByteCount(&frame[1], frame.size());
        for (const bit_string& slice : field) {
            // An index, not a pointer, because growing the vector can move its bytes. The count
            // includes its own three bytes, so an empty slice has 3.
            const size_t start = frame.size();
            frame.resize(start + 3);
            frame.insert(frame.end(), slice.bytes().begin(), slice.bytes().end());
            KvxWriteByteCount(&frame[start], frame.size() - start);
        }
    }
    return {frame.begin(), frame.end()};  // No spare capacity, so that a sanitizer sees any read past the end.
}

coded_block random_block(std::mt19937& random) {
    const int dc_range = (1 << between(random, 0, 11)) - 1;
    coded_block block{between(random, -dc_range, dc_range)};
    const int style = between(random, 0, 4);
    if (style == 0) return block;
    for (int position = 0, left = style == 1 ? 2 : 63; left > 0; --left) {
        const KvxAcCodeWord& word = KvxAcCodeWords[between(random, 0, 120)];
        run_level code = {word.run, random() % 2 ? word.level : -word.level};
        if (style == 2) code = {between(random, 0, 3) / 2, between(random, 1, 2) * (random() % 2 ? 1 : -1)};
        if (style == 3) code = {between(random, 0, 2), between(random, -2048, 2047)};
        position += code.run + 1;
        // Position 0 is the DC. From 60, a run of 2 lands on 63 and is kept, while a run of 3 ends
        // the block. rebuild indexes the zigzag by the same walk without a check, so it relies on
        // this.
        if (position > 63) break;
        block.levels.push_back(code);
    }
    return block;
}

model_field::model_field(const KvxStreamKind& kind, KvxColorSpace output, int width, int lines)
    : kind_(kind), output_(output), width_(width), lines_(lines) {
    // Macroblocks are stored whole even where the picture ends inside them, hence the 16 spare
    // lines and columns. Alpha that is not coded stays 255.
    for (auto& plane : planes_) plane.assign(lines + 16, std::vector<uint8_t>(width + 16, 255));
}

field_bits model_field::make_up(int quality, KvxFrameMode mode, std::mt19937& random) {
    quality_ = quality;
    mode_ = mode;
    field_bits slices;
    const int rows = (lines_ + 15) / 16;
    for (int row = 0; row < rows; ++row) {
        predictors_ = {};
        for (int column = 0; column < width_ / 16; ++column) make_up_macroblock(slices[row % 4], column, row, random);
    }
    // Macroblocks cut by the right edge come last in the last slice, after its own rows, and each
    // starts its prediction anew. A rest of one pixel is not coded.
    for (int row = 0; row < rows && width_ % 16 >= 2; ++row) {
        predictors_ = {};
        make_up_macroblock(slices[3], width_ / 16, row, random);
    }
    return slices;
}

void model_field::make_up_macroblock(bit_string& bits, int column, int row, std::mt19937& random) {
    for (int index = 0; index < KvxBlockCount(kind_.chroma, kind_.alpha); ++index) {
        const KvxBlockPlace place = KvxBlockAt(kind_.chroma, index);
        const coded_block block = random_block(random);
        bits.put(place.component, block);
        int& dc = predictors_[place.component];
        // The code holds the predictor less the new DC, so a difference of 30 takes 100 to 70.
        dc = wrap(dc - block.dc_difference);
        const block_values samples = rebuild(block, dc, saved_[{column, row, index}]);

        const bool chroma = place.component == KvxComponentCb || place.component == KvxComponentCr;
        const int left = column * (chroma && kind_.chroma != KvxChroma::c444 ? 8 : 16) + 8 * place.column;
        const int top = row * (chroma && kind_.chroma == KvxChroma::c420 ? 8 : 16) + 8 * place.row;
        for (int i = 0; i < 64; ++i) planes_[place.component][top + i / 8][left + i % 8] = samples[i];
    }
    if (kind_.alpha == KvxAlpha::lossless) make_up_alpha_plane(bits, column, row, random);
}

void model_field::make_up_alpha_plane(bit_string& bits, int column, int row, std::mt19937& random) {
    auto& plane = planes_[KvxComponentAlpha];
    std::vector<uint8_t> above(16, 255);
    // Prediction starts from the bottom line of the macroblock to the left, but from 255 in the
    // first column and at the cut right edge.
    if (column != 0 && column < width_ / 16) std::copy_n(&plane[16 * row + 15][16 * column - 16], 16, above.begin());
    for (int half = 0; half < 2; ++half) {
        const int rarity = 1 << between(random, 0, 8);
        // run counts the pixels since the last code that repeat the one above. It restarts in the
        // second half, while above carries over.
        for (int i = 0, run = 0; i < 128; ++i, ++run) {
            if (random() % rarity == 0) {
                const auto difference = static_cast<uint8_t>(random() % 2 ? between(random, -6, 6) : random());
                // A run can also take a fixed form of ten bits: three ones, then seven bits that
                // hold up to 127.
                bits.put(random() % 2 ? KvxAlphaRunCode(run) : KvxCode{7U | run << 3, 10});
                bits.put(KvxAlphaValueCode(difference));
                above[i % 16] -= difference;
                run = -1;
            }
            plane[16 * row + 8 * half + i / 16][16 * column + i % 16] = above[i % 16];
        }
        bits.put("110");
    }
}

model_field::block_values model_field::rebuild(const coded_block& block, int dc, block_values& saved) const {
    // When this is true, flat blocks of a reference skip the transform too, and outside difference
    // mode the DC is not wrapped to 12 bits.
    const bool fast =
        output_ == uyva ? kind_.alpha == KvxAlpha::dct : is_packed_422(output_) && kind_.alpha == KvxAlpha::none;
    block_values values = {dc};
    int position = 0;
    for (const run_level& code : block.levels) values[KvxZigzag[position += code.run + 1]] = code.level;
    for (int i = 0; i < 64 && mode_ == KvxFrameMode::difference; ++i) values[i] = wrap(values[i] + saved[i]);
    // Kept in each mode and before scaling, so differences add up as exact levels and rounding
    // cannot build up.
    saved = values;

    // Here the DC alone gives the sample: 0 makes 1024 >> 3 = 128. In difference mode, values may
    // hold levels from earlier frames.
    if (block.levels.empty() && (mode_ == KvxFrameMode::plain || (fast && mode_ == KvxFrameMode::reference))) {
        values.fill(std::clamp(wrap(dc + 1024) >> 3, 0, 255));
        return values;
    }
    const KvxQuantiser quantiser = KvxMakeQuantiser(quality_);
    for (int i = 0; i < 64; ++i) values[i] = wrap(values[i] * quantiser.steps[i]) >> 4;
    // Both forms add 1024, but the second wraps to 12 bits, so they part from 1024 upwards: 1500
    // gives 2524 or -1572.
    values[0] = fast && mode_ != KvxFrameMode::difference ? values[0] + 1024 : ((values[0] - 1024) & 0xFFF) - 2048;
    return inverse_transform(values);
}

void model_field::draw(KvxTargetPicture picture) const {
    // Columns left out keep what the picture held before: 39 become 38 in the packed 4:2:2
    // layouts, and 17 become 16 in every layout.
    const int width = is_packed_422(output_) || width_ % 16 == 1 ? width_ & ~1 : width_;
    const int lines = output_ <= ya44 ? lines_ & ~1 : lines_;
    for (int y = 0; y < lines; ++y) {
        for (int x = 0; x < width; ++x) draw_pixel(picture, x, y);
    }
}

int model_field::chroma_at(KvxComponent component, int x, int y) const {
    if (kind_.chroma == KvxChroma::c420) y = is_packed_422(output_) ? y / 4 * 2 + y % 2 : y / 2;
    return planes_[component][y][kind_.chroma == KvxChroma::c444 ? x : x / 2];
}

void model_field::draw_pixel(const KvxTargetPicture& picture, int x, int y) const {
    const int luma = planes_[KvxComponentLuma][y][x], alpha = planes_[KvxComponentAlpha][y][x];
    const int cb = chroma_at(KvxComponentCb, x, y), cr = chroma_at(KvxComponentCr, x, y);
    // The chroma byte of a pixel that shares its pair with a neighbour.
    const auto shared = [&](int line) { return chroma_at(x % 2 ? KvxComponentCr : KvxComponentCb, x & ~1, line); };
    const auto [blue, green, red] = to_bgr(luma, cb, cr);
    const auto put = [x](KvxPlane<uint8_t> plane, int line, std::initializer_list<int> bytes) {
        std::ranges::copy(bytes, plane.line(line) + x * bytes.size());
    };
    switch (output_) {
        case nv12:
        case nv16:
        case nv24: put(picture.first, y, {luma}); break;
        case ya20:
        case ya22:
        case ya44: put(picture.first, y, {luma, alpha}); break;
        case yuy2: put(picture.first, y, {luma, shared(y)}); break;
        case uyvy:
        case uyva: put(picture.first, y, {shared(y), luma}); break;
        case ayuv: put(picture.first, y, {alpha, luma, cb, cr}); break;
        case rgb24: put(picture.first, y, {blue, green, red}); break;
        default: put(picture.first, y, {blue, green, red, alpha});
    }
    // Both lines of a pair write the same byte, their mean chroma rounded up: 10 and 11 give 11.
    if (output_ == nv12 || output_ == ya20) put(picture.second, y / 2, {(shared(y & ~1) + shared(y | 1) + 1) / 2});
    if (output_ == nv16 || output_ == ya22) put(picture.second, y, {shared(y)});
    if (output_ == nv24 || output_ == ya44) put(picture.second, y, {cb, cr});
    if (output_ == uyva) put(picture.second, y, {alpha});
}

}  // namespace Vellumcore::ZEM::test
