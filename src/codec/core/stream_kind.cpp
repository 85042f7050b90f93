// The eight kinds of KVX stream.
#include "codec/core/stream_kind.h"

#include "core/fourcc.h"

namespace Vellumcore::ZEM {
namespace {

// Looks a FourCC up in a table of kinds. The entries hold the upper-case form, and a match returns
// the entry itself, so a lower-case code comes back in upper case.
constexpr KvxStreamKind stream_kinds[] = {
    {make_fourcc("KVX0"), KvxChroma::c420, KvxAlpha::none}, {make_fourcc("KVX1"), KvxChroma::c420, KvxAlpha::lossless},
    {make_fourcc("KVX2"), KvxChroma::c422, KvxAlpha::none}, {make_fourcc("KVX3"), KvxChroma::c422, KvxAlpha::lossless},
    {make_fourcc("KVX4"), KvxChroma::c444, KvxAlpha::none}, {make_fourcc("KVX5"), KvxChroma::c444, KvxAlpha::lossless},
    {make_fourcc("KVX7"), KvxChroma::c422, KvxAlpha::dct},  {make_fourcc("KVX9"), KvxChroma::c444, KvxAlpha::dct},
};

// The digit cancels out in the XOR, which leaves only the case bits of the three letters.
constexpr uint32_t lower_case_bits = make_fourcc("kvx0") ^ make_fourcc("KVX0");

}  // namespace

std::optional<KvxStreamKind> KvxParseFourcc(uint32_t fourcc) {
    for (const KvxStreamKind& kind : stream_kinds) {
        if (fourcc == kind.fourcc || fourcc == (kind.fourcc | lower_case_bits)) return kind;
    }
    return std::nullopt;
}

}  // namespace Vellumcore::ZEM
