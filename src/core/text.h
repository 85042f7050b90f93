// Comparing and reading texts in ways that do not depend on the host's locale.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vellumcore::ZEM {

constexpr uint8_t ascii_lower(char c) {
    return static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

inline bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

// Two texts are equal ignoring case exactly when these forms of them are equal.
inline std::string folded_case(std::string_view text) {
    std::string folded(text.size(), '\0');
    std::ranges::transform(text, folded.begin(), [](char c) { return static_cast<char>(ascii_lower(c)); });
    return folded;
}

// Bytes above 127 come after all others.
inline bool less_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::lexicographical_compare(a, b, {}, ascii_lower, ascii_lower);
}

// The decimal number at the start of a text, after any white space and a sign. 0 when there is none or it is too large.
inline int32_t leading_integer(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace Vellumcore::ZEM
