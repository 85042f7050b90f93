// The one way to parse XML that came from outside, bounded in size, depth and nodes, and to print a document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <rapidxml/rapidxml.hpp>

namespace Vellumcore::ZEM {

using xml_document = rapidxml::xml_document<char>;
using xml_node = rapidxml::xml_node<char>;

// Parses a copy of the text, up to its first NUL, into the document, which owns the copy and drops what it held.
// Character and entity references are expanded. False, with the document empty, when the text is malformed, passes one
// of the limits or has no node; otherwise document.first_node() is not null.
bool try_parse_xml(std::string_view text, xml_document& document);

inline std::string_view xml_name(const xml_node& node) {
    return {node.name(), node.name_size()};
}
inline std::string_view xml_value(const xml_node& node) {
    return {node.value(), node.value_size()};
}

// The value of the first attribute of that name, in that letter case.
std::optional<std::string_view> xml_attribute(const xml_node& node, const char* name);

// On one line, without indentation, with markup characters escaped.
std::string print_xml(const xml_node& node);

}  // namespace Vellumcore::ZEM
