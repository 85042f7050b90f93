// Codes one slice of a field, from its pixels or again from what difference coding saved of it.
#include "codec/enc/slice_encoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "codec/asm/block_coder.h"
#include "codec/core/frame_format.h"
#include "codec/enc/lossless_alpha.h"

namespace Vellumcore::ZEM {
namespace {

// The longest DC code, 63 escapes and the end of block.
constexpr size_t max_block_bytes = 193;

// On processors with AVX, the whole macroblocks of the live formats go through the row encoder. It is the same code
// here, but it rounds its column pass and picks its 4:2:0 chroma in its own way.
bool uses_row_encoder(const KvxEncodeJob& job) {
    if (job.cpu < cpu_level::avx) return false;
    return (job.color_space == KvxColorSpace::uyvy && job.kind.alpha == KvxAlpha::none) ||
           (job.color_space == KvxColorSpace::uyva && job.kind.alpha == KvxAlpha::dct);
}

// Decoders follow a DC difference that wrapped. These pairings send a reference frame all the same.
bool reports_wrapped_dc(const KvxEncodeJob& job) {
    const bool packed = job.color_space == KvxColorSpace::yuy2 || job.color_space == KvxColorSpace::uyvy ||
                        job.color_space == KvxColorSpace::ayuv;
    return job.kind.alpha == KvxAlpha::lossless || (job.kind.alpha == KvxAlpha::dct && packed);
}

// A macroblock that is ready to be written. It is saved in this form: its pairs, then its lossless alpha.
struct QuantisedMacroblock {
    KvxLevelPair pairs[KvxMaxPairs];
    KvxSampleLine alpha[KvxMacroblockSize];
};

// Walks a slice's macroblocks in stream order and writes each, wherever its levels come from.
class SliceWriter {
public:
    SliceWriter(const KvxEncodeJob& job, uint8_t* out)
        : job_(job),
          coder_(KvxBlockCoderFor(job.cpu)),
          out_(out),
          stream_{KvxBitWriter(out + KvxSliceCountBytes)},
          saved_(reinterpret_cast<uint8_t*>(job.saved)) {}

    KvxCodedSlice encode(const KvxSourceField& field) {
        const bool row_encoder = uses_row_encoder(job_);
        KvxMacroblockLoader loader(field, job_.color_space, job_.kind, job_.geometry, row_encoder);
        return walk([&](int column, int row) {
            const bool rounded = row_encoder && job_.geometry.is_whole(column, row);
            const KvxSampleLine* lines = loader.load(column, row);
            (rounded ? coder_.transform_rounded : coder_.transform_truncated)(
                lines, pairs_, job_.quantiser->multipliers, macroblock_.pairs);
            if (lossless_) std::copy_n(lines + pairs_ * KvxBlockSize, KvxMacroblockSize, macroblock_.alpha);
            if (job_.mode != KvxFrameMode::plain) save();
        });
    }

    KvxCodedSlice encode_saved() {
        return walk([this](int /*column*/, int /*row*/) { restore(); });
    }

private:
    template <class Prepare>
    KvxCodedSlice walk(const Prepare& prepare) {
        const KvxSliceGeometry& geometry = job_.geometry;
        const auto code_run = [&](int row, int first_column, int end_column) {
            reset_predictors();
            for (int column = first_column; column < end_column; ++column) {
                prepare(column, row);
                coder_.write(macroblock_.pairs, KvxColorBlockCount(job_.kind.chroma) / 2, pairs_, stream_);
                if (lossless_) KvxEncodeLosslessAlpha(macroblock_.alpha, alpha_predictor_, stream_.writer);
            }
        };
        const int rows = KvxTraitsOf(job_.color_space).bytes_per_pixel == 0 ? 0 : geometry.rows();
        const int edge = geometry.whole_columns();
        for (int row = job_.slice; row < rows; row += KvxSlicesPerField) code_run(row, 0, edge);
        if (geometry.has_edge(job_.slice)) {
            for (int row = 0; row < rows; ++row) code_run(row, edge, edge + 1);
        }

        const size_t bytes = stream_.writer.end() - out_;
        KvxWriteByteCount(out_, bytes);
        return {bytes, stream_.dc_uncodable || (stream_.dc_wrapped && reports_wrapped_dc(job_))};
    }

    void reset_predictors() {
        std::fill(std::begin(stream_.dc_predictors), std::end(stream_.dc_predictors), 0);
        std::memset(&alpha_predictor_, KvxOpaqueAlpha, sizeof alpha_predictor_);
    }

    // In a difference frame this leaves the change from what was saved before.
    void save() {
        for (int pair = 0; pair < pairs_; ++pair) {
            constexpr int count = 2 * KvxBlockCoefficients;
            int16_t before[count], levels[count];
            std::memcpy(before, saved_, sizeof before);
            put_saved(macroblock_.pairs[pair]);
            if (job_.mode != KvxFrameMode::difference) continue;
            std::memcpy(levels, &macroblock_.pairs[pair], sizeof levels);
            for (int i = 0; i < count; ++i) levels[i] -= before[i];
            std::memcpy(&macroblock_.pairs[pair], levels, sizeof levels);
        }
        if (lossless_) put_saved(macroblock_.alpha);
    }

    void restore() {
        for (int pair = 0; pair < pairs_; ++pair) take_saved(macroblock_.pairs[pair]);
        if (lossless_) take_saved(macroblock_.alpha);
    }

    template <class Record>
    void put_saved(const Record& record) {
        std::memcpy(saved_, &record, sizeof record);
        saved_ += sizeof record;
    }

    template <class Record>
    void take_saved(Record& record) {
        std::memcpy(&record, saved_, sizeof record);
        saved_ += sizeof record;
    }

    const KvxEncodeJob& job_;
    const KvxBlockCoder& coder_;
    const int pairs_ = KvxBlockCount(job_.kind.chroma, job_.kind.alpha) / 2;
    const bool lossless_ = job_.kind.alpha == KvxAlpha::lossless;
    uint8_t* const out_;
    KvxBlockStream stream_;
    uint8_t* saved_;
    KvxSampleLine alpha_predictor_{};
    QuantisedMacroblock macroblock_{};
};

}  // namespace

size_t KvxMaxSliceBytes(const KvxStreamKind& kind, const KvxSliceGeometry& geometry, int slice) {
    const size_t macroblock_bytes = KvxBlockCount(kind.chroma, kind.alpha) * max_block_bytes +
                                    (kind.alpha == KvxAlpha::lossless ? KvxMaxLosslessAlphaBytes : 0);
    return KvxSliceCountBytes + geometry.macroblocks_in_slice(slice) * macroblock_bytes + KvxBitWriter::overrun_bytes;
}

KvxCodedSlice KvxEncodeSliceByKind(const KvxEncodeJob& job, const KvxSourceField& field, uint8_t* out) {
    return SliceWriter(job, out).encode(field);
}

KvxCodedSlice KvxEncodeSavedSlice(const KvxEncodeJob& job, uint8_t* out) {
    return SliceWriter(job, out).encode_saved();
}

}  // namespace Vellumcore::ZEM
