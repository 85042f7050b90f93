// Spells out the sender's control elements.
#include "send/control_texts.h"

#include <algorithm>

#include "core/c_interface.h"
#include "core/text.h"

namespace Vellumcore::ZEM {
namespace {

std::optional<std::string> source_element(std::string_view tag, const ZEMlib_source& source) {
    const std::string_view name = text_or_empty(source.name);
    const std::string_view address = text_or_empty(source.address);
    if (name.find('"') != std::string_view::npos || address.find('"') != std::string_view::npos) return std::nullopt;
    return empty_element(tag, {{"name", name}, {"ip", address}});
}

}  // namespace

std::string tally_echo_text(const tally_state& tally) {
    return empty_element("zem_tally_echo",
                         {{"on_program", truth_text(tally.on_program)}, {"on_preview", truth_text(tally.on_preview)}});
}

std::optional<std::string> failover_text(const ZEMlib_source& source) {
    return source_element("zem_failover", source);
}

std::optional<std::string> routing_text(const ZEMlib_source& source) {
    return source_element("zem_routing", source);
}

std::string capabilities_text(std::string_view pattern, platform::ipv4_address local_address) {
    constexpr std::string_view placeholder = "%IP%";
    const std::string address = platform::address_text(local_address);
    std::string text;
    for (size_t at = pattern.find(placeholder); at != std::string_view::npos; at = pattern.find(placeholder)) {
        text.append(pattern.substr(0, at)).append(address);
        pattern.remove_prefix(at + placeholder.size());
    }
    return text.append(pattern);
}

text_destination destination_of(std::string_view text) {
    const auto begins = [text](std::string_view prefix) {
        return equals_ignoring_case(text.substr(0, prefix.size()), prefix);
    };
    for (const char* prefix : {"<zem_video", "<zem_tally", "<zem_enabled_streams", "<zem_capabilities", "<qrx_"}) {
        if (begins(prefix)) return text_destination::nowhere;
    }
    return begins("<rosstalk") ? text_destination::control_bridge : text_destination::application;
}

std::string valid_source_name(std::string_view name) {
    const auto is_invalid = [](char c) { return std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos; };
    std::string valid(name);
    std::replace_if(valid.begin(), valid.end(), is_invalid, ' ');
    return valid;
}

}  // namespace Vellumcore::ZEM
