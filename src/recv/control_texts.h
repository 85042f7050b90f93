// The XML elements in which a receiver and its sender steer each other, and which of them an application may see or
// send.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Vellumcore::ZEM::Receive {

// A source as a request or an element names it. Either text may be empty.
struct source_target {
    std::string name;
    std::string address;

    bool empty() const { return name.empty() && address.empty(); }
    bool operator==(const source_target&) const = default;
};

std::string enabled_streams_text(bool video, bool audio, bool text);
std::string quality_text(bool high);
std::string tally_text(bool on_program, bool on_preview);

// The "name" and "ip" of a routing or failover element. Nothing when either is missing or not in double quotes, or
// when both are empty.
std::optional<source_target> parse_name_ip_attributes(std::string_view text);

// Whether a received text is the library's business, and so is kept from the application.
bool is_withheld(std::string_view text);

// Whether an application's text speaks of streams or quality, which the library alone asks for.
bool is_reserved(std::string_view text);

}  // namespace Vellumcore::ZEM::Receive
