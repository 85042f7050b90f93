// Writing, reading and filtering the receiver's control elements.
#include "recv/control_texts.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "wire/elements.h"

namespace Vellumcore::ZEM::Receive {
namespace {

bool contains_ignoring_case(std::string_view text, std::string_view part) {
    const auto same = [](char a, char b) { return ascii_lower(a) == ascii_lower(b); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end();
}

// The first quoted value after `key`. Values are stepped over, since a source's name may hold a key.
std::optional<std::string> quoted_value(std::string_view text, std::string_view key) {
    for (;;) {
        const size_t open = text.find('"');
        const size_t close = open == text.npos ? open : text.find('"', open + 1);
        if (close == text.npos) return std::nullopt;
        if (text.substr(0, open).find(key) != text.npos) return std::string(text.substr(open + 1, close - open - 1));
        text.remove_prefix(close + 1);
    }
}

}  // namespace

std::string enabled_streams_text(bool video, bool audio, bool text) {
    return empty_element("zem_enabled_streams",
                         {{"video", truth_text(video)}, {"audio", truth_text(audio)}, {"text", truth_text(text)}});
}

std::string quality_text(bool high) {
    return empty_element("zem_video", {{"quality", high ? "high" : "low"}});
}

std::string tally_text(bool on_program, bool on_preview) {
    return empty_element("zem_tally", {{"on_program", truth_text(on_program)}, {"on_preview", truth_text(on_preview)}});
}

std::optional<source_target> parse_name_ip_attributes(std::string_view text) {
    auto name = quoted_value(text, "name=");
    auto address = quoted_value(text, "ip=");
    if (!name || !address || (name->empty() && address->empty())) return std::nullopt;
    return source_target{std::move(*name), std::move(*address)};
}

bool is_withheld(std::string_view text) {
    constexpr std::array passed{"<zem_tally_echo", "<zem_product", "<zem_capabilities", "<zem_format", "<qrx_record"};
    return (text.starts_with("<zem_") || text.starts_with("<qrx_")) &&
           std::ranges::none_of(passed, [text](const char* start) { return text.starts_with(start); });
}

bool is_reserved(std::string_view text) {
    return contains_ignoring_case(text, "zem_video") || contains_ignoring_case(text, "zem_enabled_streams");
}

}  // namespace Vellumcore::ZEM::Receive
