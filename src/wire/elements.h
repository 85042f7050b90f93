// Writing the XML elements in which senders and receivers steer each other.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace Vellumcore::ZEM {

using attribute_list = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// The values go in as they stand.
std::string empty_element(std::string_view tag, attribute_list attributes);

constexpr std::string_view truth_text(bool value) {
    return value ? "true" : "false";
}

// The first text that either side sends.
std::string version_text();

}  // namespace Vellumcore::ZEM
