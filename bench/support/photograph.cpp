/*
 * Makes test pictures of any size from one photograph on disk. photograph_bgrx() loads the file on
 * its first call, keeps it for later ones, and picks each output pixel by mirrored coordinates;
 * photograph_uyvy() converts that result, so both show the same view for the same shift. The width
 * for UYVY must be even, since two neighbouring pixels share their chroma.
 */
#include "support/photograph.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

namespace Vellumcore::ZEM::bench {
namespace {

struct rgb_picture {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
};

rgb_picture load() {
    const std::string path = "/usr/share/libjxl-testdata/jxl/flower/flower.pnm";
    std::ifstream file(path, std::ios::binary);
    rgb_picture picture;
    std::string magic, largest;
    file >> magic >> picture.width >> picture.height >> largest;
    picture.bytes.resize(size_t{3} * picture.width * picture.height);
    // ignore() drops the single whitespace byte after the header, where the binary pixels begin. A
    // short file fails the read and throws below.
    file.ignore().read(reinterpret_cast<char*>(picture.bytes.data()), picture.bytes.size());
    if (!file || magic != "P6" || largest != "255") throw std::runtime_error("cannot read " + path);
    return picture;
}

// Folds a position back and forth: with size 4, positions 0 to 8 give 0 1 2 3 3 2 1 0 0. The
// position must not be negative, as the remainder would be negative too.
int mirrored(int position, int size) {
    position %= 2 * size;
    return position < size ? position : 2 * size - 1 - position;
}

uint8_t rounded(double value) {
    return static_cast<uint8_t>(std::lround(value));
}

}  // namespace

std::vector<uint8_t> photograph_bgrx(int width, int height, int shift) {
    static const rgb_picture source = load();
    std::vector<uint8_t> out;
    out.reserve(size_t{4} * width * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* rgb =
                &source.bytes[3 * (mirrored(y, source.height) * source.width + mirrored(x + shift, source.width))];
            for (const uint8_t byte : {rgb[2], rgb[1], rgb[0], uint8_t{255}}) out.push_back(byte);
        }
    }
    return out;
}

std::vector<uint8_t> photograph_uyvy(int width, int height, int shift) {
    // BT.709 in studio range, with the chroma of each pair averaged.
    const auto luma = [](const uint8_t* bgr) { return 0.0722 * bgr[0] + 0.7152 * bgr[1] + 0.2126 * bgr[2]; };
    const std::vector<uint8_t> bgrx = photograph_bgrx(width, height, shift);
    std::vector<uint8_t> out(bgrx.size() / 2);
    for (size_t i = 0; i + 4 <= out.size(); i += 4) {
        // Four bytes out stand for two pixels of four bytes in, hence the 2 * i.
        const uint8_t *left = &bgrx[2 * i], *right = left + 4;
        const double mean = (luma(left) + luma(right)) / 2;
        // Blue gives the first chroma byte and red the second. The divisors bring each difference
        // to half the range, so chroma stays within 16 to 240. A white pair becomes 128, 235, 128,
        // 235.
        out[i] = rounded(128 + ((left[0] + right[0]) / 2.0 - mean) / 1.8556 * 224 / 255);
        out[i + 1] = rounded(16 + luma(left) * 219 / 255);
        out[i + 2] = rounded(128 + ((left[2] + right[2]) / 2.0 - mean) / 1.5748 * 224 / 255);
        out[i + 3] = rounded(16 + luma(right) * 219 / 255);
    }
    return out;
}

}  // namespace Vellumcore::ZEM::bench
