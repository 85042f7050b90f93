// The KVX encoder on a photograph, against libjpeg-turbo at about the same bytes per frame.
#include <libyuv.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "codec/front/kvx.h"
#include "support/compare.h"
#include "support/photograph.h"

namespace Vellumcore::ZEM::bench {
namespace {

// Measures encoding alone: one benchmark sets the KVX encoder against TurboJPEG at nearly equal
// frame sizes, and three more time the KVX encoder by itself. A picture is built from the
// photograph, and the encoders keep buffers that each call writes anew. For the comparison a
// search picks each side's quality by frame size, then one frame of each is decoded to report its
// PSNR. Only after that does the timing begin, as it overwrites those frames.
struct picture {
    KvxFormatHeader format;
    std::vector<uint8_t> bytes;
    int stride;
};

picture uyvy(int width, int height) {
    return {{.width = width, .height = height, .bit_count = 16, .compression = make_fourcc("UYVY")},
            photograph_uyvy(width, height),
            2 * width};
}

// The luma serves as alpha, which makes that as hard to code as alpha gets.
picture uyva(int width, int height) {
    // Starts from the opaque picture and keeps its stride, which describes the UYVY rows and not
    // the alpha plane added behind them.
    picture result = uyvy(width, height);
    result.format.bit_count = 32;
    // Luma sits at the odd bytes, so pixel 0 reads byte 1 and pixel 1 reads byte 3. The vector
    // ends at three bytes a pixel.
    for (int i = 0; i < width * height; ++i) result.bytes.push_back(result.bytes[2 * i + 1]);
    return result;
}

picture bgra(int width, int height) {
    return {{.width = width, .height = height, .bit_count = 32}, photograph_bgrx(width, height), 4 * width};
}

// Borrows the source's pixels, which must therefore stay alive and in place as long as the encoder
// is used.
class kvx_encoder {
public:
    kvx_encoder(const picture& source, uint32_t kind, int quality)
        : context_(KvxEncoderCreateProgressive(source.format, kind, quality)),
          view_(KvxSourcePicture::contiguous(KvxColorSpaceFromHeader(source.format), source.bytes.data(), source.stride,
                                             source.format.height)),
          out_(KvxMaxFrameBytes(context_.get())) {}

    // The result is valid until the next call, which reuses the buffer.
    std::span<const uint8_t> encode() { return {out_.data(), KvxCompressProgressive(context_.get(), out_, view_)}; }

private:
    KvxEncoderHandle context_;
    KvxSourcePicture view_;
    std::vector<uint8_t> out_;
};

// It is handed the picture already taken apart into planes.
class jpeg_encoder {
public:
    explicit jpeg_encoder(const picture& source)
        : width_(source.format.width),
          height_(source.format.height),
          planes_(source.bytes.size()),
          out_(tjBufSize(width_, height_, TJSAMP_422)) {
        // Cb follows the luma, and Cr follows Cb after half as many bytes again. The three
        // together take two bytes a pixel, which is why the source's size serves for the planes.
        uint8_t* const cb = planes_.data() + width_ * height_;
        libyuv::UYVYToI422(source.bytes.data(), source.stride, planes_.data(), width_, cb, width_ / 2,
                           cb + width_ * height_ / 2, width_ / 2, width_, height_);
    }

    std::span<const uint8_t> encode(int quality) {
        // A copy of the pointer, as the call wants its address. Without reallocation the JPEG
        // lands in the member buffer, which the constructor made large enough for the worst case
        // at this size.
        uint8_t* out = out_.data();
        unsigned long size = out_.size();
        tjCompressFromYUV(compressor_.get(), planes_.data(), width_, 1, height_, TJSAMP_422, &out, &size, quality,
                          TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC);
        return {out, size};
    }

    std::span<const uint8_t> planes() const { return planes_; }

    std::vector<uint8_t> decode(std::span<const uint8_t> jpeg) const {
        // Decoding only serves the PSNR and is never timed here, so it can afford a fresh buffer
        // and decompressor on each call.
        std::vector<uint8_t> planes(planes_.size());
        const handle decompressor(tjInitDecompress(), tjDestroy);
        tjDecompressToYUV2(decompressor.get(), jpeg.data(), jpeg.size(), planes.data(), width_, 1, height_,
                           TJFLAG_ACCURATEDCT);
        return planes;
    }

private:
    using handle = std::unique_ptr<void, int (*)(tjhandle)>;
    handle compressor_{tjInitCompress(), tjDestroy};
    int width_;
    int height_;
    std::vector<uint8_t> planes_;
    std::vector<uint8_t> out_;
};

// The quality from `lowest` to 99 whose frame is nearest in size.
template <class SizeAt>
int quality_for(size_t bytes, int lowest, SizeAt size_at) {
    int best = lowest;
    long long best_miss = -1;
    for (int quality = lowest; quality < 100; ++quality) {
        // Subtracting sizes may wrap below zero; seen as signed it is the true difference again,
        // so a frame 3,000 bytes short and one 3,000 bytes over miss by the same amount.
        const long long miss = std::llabs(static_cast<long long>(size_at(quality) - bytes));
        // Takes the first quality unconditionally, and later ones only when strictly nearer.
        if (best_miss < 0 || miss < best_miss) best = quality, best_miss = miss;
    }
    return best;
}

double psnr(std::span<const uint8_t> original, std::span<const uint8_t> decoded) {
    return libyuv::SumSquareErrorToPsnr(
        libyuv::ComputeSumSquareError(original.data(), decoded.data(), static_cast<int>(original.size())),
        original.size());
}

// The decoder is created from the source's own header, so the result comes back in the layout of
// the original and can be compared with it byte for byte.
std::vector<uint8_t> kvx_decoded(const picture& source, uint32_t kind, std::span<const uint8_t> frame) {
    std::vector<uint8_t> decoded(source.bytes.size());
    const KvxDecoderHandle decoder(KvxDecoderCreateProgressive(source.format, kind));
    KvxDecompressFrame(decoder.get(), {{decoded.data(), source.stride}, {}}, frame);
    return decoded;
}

void encode_uyvy_as_kvx2_1080(benchmark::State& state) {
    constexpr uint32_t kind = make_fourcc("KVX2");
    const picture source = uyvy(1920, 1080);
    // Only the size leaves the lambda. The frame itself dies with the temporary encoder, so it is
    // encoded again below.
    const int quality = quality_for(470'000, 80, [&](int q) { return kvx_encoder(source, kind, q).encode().size(); });
    kvx_encoder ours(source, kind, quality);
    const std::span<const uint8_t> frame = ours.encode();

    jpeg_encoder peer(source);
    const int peer_quality = quality_for(frame.size(), 80, [&](int q) { return peer.encode(q).size(); });
    // Needed although the search has already encoded at this quality: its last trial was 99, and
    // that is what the buffer holds.
    const std::span<const uint8_t> jpeg = peer.encode(peer_quality);

    state.counters["ours_bytes"] = static_cast<double>(frame.size());
    state.counters["peer_bytes"] = static_cast<double>(jpeg.size());
    state.counters["ours_psnr"] = psnr(source.bytes, kvx_decoded(source, kind, frame));
    state.counters["peer_psnr"] = psnr(peer.planes(), peer.decode(jpeg));
    compare(
        state, [&] { ours.encode(); }, [&] { peer.encode(peer_quality); });
}
BENCHMARK(encode_uyvy_as_kvx2_1080);

void encode(benchmark::State& state, picture (*make)(int, int), int width, int height, uint32_t kind) {
    const picture source = make(width, height);
    kvx_encoder ours(source, kind, 96);
    // Encoding once for the size also puts the encoder's first frame outside the timed loop.
    state.counters["bytes"] = static_cast<double>(ours.encode().size());
    for ([[maybe_unused]] auto round : state) ours.encode();
}
BENCHMARK_CAPTURE(encode, uyva_as_kvx7_1080, uyva, 1920, 1080, make_fourcc("KVX7"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, bgra_as_kvx7_1080, bgra, 1920, 1080, make_fourcc("KVX7"))->Unit(benchmark::kMillisecond);
// Timed by the wall clock, since processor time of the main thread would miss what the workers do.
BENCHMARK_CAPTURE(encode, uyvy_as_kvx0_2160_on_four_workers, uyvy, 3840, 2160, make_fourcc("KVX0"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace Vellumcore::ZEM::bench
