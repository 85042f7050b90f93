// The KVX encoder and decoder on a photograph, against libjpeg-turbo at about the same bytes per frame.
#include <libyuv.h>
#include <turbojpeg.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "codec/front/kvx.h"
#include "support/compare.h"
#include "support/photograph.h"

// Allocations are counted, to show that a frame costs none. Inlined, these would look mismatched to GCC.
static std::atomic<size_t> allocations;

// Replaces the global allocator for the whole program, so the count covers allocations from any
// thread and from linked code that uses this form of new, the encoder's worker threads included.
// The counter is atomic because those threads may allocate at once. Memory taken with malloc
// directly does not show up in it.
[[gnu::noinline]] void* operator new(size_t size) {
    ++allocations;
    if (void* const memory = std::malloc(size)) return memory;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}
// Compilers may call the sized form where they know the type, so it has to be replaced along with
// the plain one: both must hand back to free what malloc gave out.
[[gnu::noinline]] void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}

namespace Vellumcore::ZEM::bench {
namespace {

// An uncompressed image with the header that describes it. The stride is that of the first plane;
// an alpha plane, where there is one, follows in the same vector.
struct picture {
    KvxFormatHeader format;
    std::vector<uint8_t> bytes;
    int stride;
};

// Two bytes a pixel, since a pair of pixels shares its chroma: a row of 1920 takes 3840 bytes.
picture uyvy(int width, int height) {
    return {{.width = width, .height = height, .bit_count = 16, .compression = make_fourcc("UYVY")},
            photograph_uyvy(width, height),
            2 * width};
}

// The luma serves as alpha, which makes that as hard to code as alpha gets.
picture uyva(int width, int height) {
    picture result = uyvy(width, height);
    // The fourcc stays UYVY, so the depth of 32 is all in the header that tells this picture from
    // the opaque one.
    result.format.bit_count = 32;
    // In U Y V Y order the luma of pixel i is byte 2 * i + 1. The reads stay below 2 * width *
    // height, where the appended plane begins, so they never meet alpha. At 1920x1080 the vector
    // grows from 4,147,200 to 6,220,800 bytes.
    for (int i = 0; i < width * height; ++i) result.bytes.push_back(result.bytes[2 * i + 1]);
    return result;
}

picture bgra(int width, int height) {
    return {{.width = width, .height = height, .bit_count = 32}, photograph_bgrx(width, height), 4 * width};
}

// Holds a view of the source's bytes, not a copy, so the picture must outlive the encoder. The
// context is declared first because the size of the output buffer is asked of it.
class kvx_encoder {
public:
    kvx_encoder(const picture& source, uint32_t kind, int quality)
        : context_(KvxEncoderCreateProgressive(source.format, kind, quality)),
          view_(KvxSourcePicture::contiguous(KvxColorSpaceFromHeader(source.format), source.bytes.data(), source.stride,
                                             source.format.height)),
          out_(KvxMaxFrameBytes(context_.get())) {}

    // The span points into the encoder's own buffer, and the next call overwrites it.
    std::span<const uint8_t> encode() { return {out_.data(), KvxCompressProgressive(context_.get(), out_, view_)}; }

private:
    KvxEncoderHandle context_;
    KvxSourcePicture view_;
    std::vector<uint8_t> out_;
};

class kvx_decoder {
public:
    kvx_decoder(const picture& source, uint32_t kind)
        : context_(KvxDecoderCreateProgressive(source.format, kind)),
          out_(source.bytes.size()),
          view_(KvxTargetPicture::contiguous(KvxColorSpaceFromHeader(source.format), out_.data(), source.stride,
                                             source.format.height)) {}

    std::span<const uint8_t> decode(std::span<const uint8_t> frame) {
        // A failed decode would leave an old picture in the buffer and a meaningless time, so the
        // run stops here.
        if (KvxDecompressFirstField(context_.get(), view_, frame) != 0) std::abort();
        return out_;
    }

private:
    KvxDecoderHandle context_;
    // Must stay declared ahead of the view, which is built from this buffer's address.
    std::vector<uint8_t> out_;
    KvxTargetPicture view_;
};

// It is handed the picture already taken apart into planes, and decodes into planes.
class jpeg_codec {
public:
    explicit jpeg_codec(const picture& source)
        : width_(source.format.width),
          height_(source.format.height),
          planes_(source.bytes.size()),
          decoded_(source.bytes.size()),
          out_(tjBufSize(width_, height_, TJSAMP_422)) {
        // Packed 4:2:2 planes: at 1920x1080 luma takes 2,073,600 bytes, Cb starts there, Cr starts
        // at 3,110,400 and ends at 4,147,200, just the size of the UYVY source. The planes have no
        // padding, which matches the alignment of 1 given to TurboJPEG below.
        uint8_t* const cb = planes_.data() + width_ * height_;
        libyuv::UYVYToI422(source.bytes.data(), source.stride, planes_.data(), width_, cb, width_ / 2,
                           cb + width_ * height_ / 2, width_ / 2, width_, height_);
    }

    std::span<const uint8_t> encode(int quality) {
        // TurboJPEG takes the address of the pointer so that it can replace the buffer. The
        // no-realloc flag forbids that, and relies on the buffer having the tjBufSize capacity the
        // constructor gave it. On return the size is that of the JPEG.
        uint8_t* out = out_.data();
        unsigned long size = out_.size();
        tjCompressFromYUV(compressor_.get(), planes_.data(), width_, 1, height_, TJSAMP_422, &out, &size, quality,
                          TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC);
        return {out, size};
    }

    std::span<const uint8_t> planes() const { return planes_; }

    std::span<const uint8_t> decode(std::span<const uint8_t> jpeg) {
        tjDecompressToYUV2(decompressor_.get(), jpeg.data(), jpeg.size(), decoded_.data(), width_, 1, height_,
                           TJFLAG_ACCURATEDCT);
        return decoded_;
    }

private:
    using handle = std::unique_ptr<void, int (*)(tjhandle)>;
    handle compressor_{tjInitCompress(), tjDestroy};
    handle decompressor_{tjInitDecompress(), tjDestroy};
    int width_;
    int height_;
    std::vector<uint8_t> planes_;
    std::vector<uint8_t> decoded_;
    std::vector<uint8_t> out_;
};

// The quality from `lowest` to 99 whose frame is nearest in size.
template <class SizeAt>
int quality_for(size_t bytes, int lowest, SizeAt size_at) {
    int best = lowest;
    long long best_miss = -1;
    for (int quality = lowest; quality < 100; ++quality) {
        // The unsigned difference wraps when the frame is the smaller, and the cast turns it back
        // into a negative number: 465,000 against 470,000 gives -5,000, a miss of 5,000.
        const long long miss = std::llabs(static_cast<long long>(size_at(quality) - bytes));
        // A negative best marks that nothing has been tried yet. The comparison is strict, so of
        // two equal misses the lower quality stays.
        if (best_miss < 0 || miss < best_miss) best = quality, best_miss = miss;
    }
    return best;
}

// Pools luma and chroma into one error. Interleaved UYVY and separate planes hold the same samples
// in a different order, so the figures of both codecs can be compared.
double psnr(std::span<const uint8_t> original, std::span<const uint8_t> decoded) {
    return libyuv::SumSquareErrorToPsnr(
        libyuv::ComputeSumSquareError(original.data(), decoded.data(), static_cast<int>(original.size())),
        original.size());
}

enum direction { encoding, decoding };

void against_jpeg(benchmark::State& state, direction timed) {
    constexpr uint32_t kind = make_fourcc("KVX2");
    const picture source = uyvy(1920, 1080);
    // Quality is fixed when an encoder is created, so each trial builds a new one.
    const int quality = quality_for(470'000, 80, [&](int q) { return kvx_encoder(source, kind, q).encode().size(); });
    kvx_encoder encoder(source, kind, quality);
    kvx_decoder decoder(source, kind);
    const std::span<const uint8_t> frame = encoder.encode();

    jpeg_codec peer(source);
    // Matched to the size our frame came to, not to the 470,000 aimed at, so that the two codecs
    // spend nearly the same bytes.
    const int peer_quality = quality_for(frame.size(), 80, [&](int q) { return peer.encode(q).size(); });
    // The search ended on quality 99 and left that JPEG in the buffer, so the chosen one has to be
    // encoded again.
    const std::span<const uint8_t> jpeg = peer.encode(peer_quality);

    state.counters["ours_bytes"] = static_cast<double>(frame.size());
    state.counters["peer_bytes"] = static_cast<double>(jpeg.size());
    // Quality is measured before the timing, while both frames are still as encoded; timed encodes
    // write to the same buffers.
    state.counters["ours_psnr"] = psnr(source.bytes, decoder.decode(frame));
    state.counters["peer_psnr"] = psnr(peer.planes(), peer.decode(jpeg));
    if (timed == encoding) {
        compare(
            state, [&] { encoder.encode(); }, [&] { peer.encode(peer_quality); });
    } else {
        compare(
            state, [&] { decoder.decode(frame); }, [&] { peer.decode(jpeg); });
    }
}
BENCHMARK_CAPTURE(against_jpeg, uyvy_as_kvx2_1080, encoding);
BENCHMARK_CAPTURE(against_jpeg, kvx2_into_uyvy_1080, decoding);

void alone(benchmark::State& state, direction timed, picture (*make)(int, int), int height, uint32_t kind) {
    // Multiplying first keeps the integer division exact: 1080 * 16 / 9 is 1920, and 2160 gives
    // 3840.
    const picture source = make(height * 16 / 9, height);
    kvx_encoder encoder(source, kind, 96);
    kvx_decoder decoder(source, kind);
    const std::span<const uint8_t> frame = encoder.encode();
    size_t frame_allocations = 0;
    for ([[maybe_unused]] auto round : state) {
        // Only what is allocated around the call itself is added, and the sum runs over all
        // rounds, so a single allocation in any frame makes the counter nonzero.
        const size_t before = allocations;
        timed == encoding ? encoder.encode() : decoder.decode(frame);
        frame_allocations += allocations - before;
    }
    state.counters["bytes"] = static_cast<double>(frame.size());
    state.counters["allocations"] = static_cast<double>(frame_allocations);
}

// Wall-clock time, because work done on other threads would be absent from the main thread's
// processor time.
void in_real_milliseconds(benchmark::internal::Benchmark* run) {
    run->Unit(benchmark::kMillisecond)->UseRealTime();
}

constexpr uint32_t kvx0 = make_fourcc("KVX0");
constexpr uint32_t kvx7 = make_fourcc("KVX7");
BENCHMARK_CAPTURE(alone, uyva_as_kvx7_1080, encoding, uyva, 1080, kvx7)->Apply(in_real_milliseconds);
BENCHMARK_CAPTURE(alone, kvx7_into_uyva_1080, decoding, uyva, 1080, kvx7)->Apply(in_real_milliseconds);
BENCHMARK_CAPTURE(alone, bgra_as_kvx7_1080, encoding, bgra, 1080, kvx7)->Apply(in_real_milliseconds);
BENCHMARK_CAPTURE(alone, kvx7_into_bgra_1080, decoding, bgra, 1080, kvx7)->Apply(in_real_milliseconds);
BENCHMARK_CAPTURE(alone, uyvy_as_kvx0_2160_on_four_workers, encoding, uyvy, 2160, kvx0)->Apply(in_real_milliseconds);
BENCHMARK_CAPTURE(alone, kvx0_into_uyvy_2160_on_four_workers, decoding, uyvy, 2160, kvx0)->Apply(in_real_milliseconds);

}  // namespace
}  // namespace Vellumcore::ZEM::bench
