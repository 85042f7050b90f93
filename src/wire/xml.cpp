// The XML parser recurses once per open element and allocates for every node, so depth and nodes are counted before it
// runs. The count must end each kind of markup exactly where the parser does, or a text could hide either in comments
// and quotes. On text that the parser refuses, it only has to be right up to the error.
#include "wire/xml.h"

#include <algorithm>
#include <iterator>

#include <rapidxml/rapidxml_print.hpp>

#include "core/limits.h"

namespace Vellumcore::ZEM {
namespace {

constexpr std::string_view whitespace = " \t\r\n";

class markup_scanner {
public:
    explicit markup_scanner(std::string_view text) : rest_(text) {}

    bool is_within_limits() {
        int open = 0;
        while (skip_text()) {
            if (take("?")) {
                skip_past("?>");
            } else if (take("!")) {
                skip_declaration();
            } else if (take("/")) {
                skip_past(">");
                if (open > 0) --open;
            } else if (open == limits::xml_depth) {
                return false;
            } else if (skip_start_tag()) {
                ++open;
            }
        }
        return nodes_ <= limits::xml_nodes;
    }

private:
    bool take(std::string_view prefix) { return rest_.starts_with(prefix) && skip_past(prefix); }

    bool skip_past(std::string_view end) {
        const size_t at = rest_.find(end);
        const bool found = at != std::string_view::npos;
        rest_.remove_prefix(found ? at + end.size() : rest_.size());
        return found;
    }

    // Answers which of the characters came first, or NUL at the end of the text.
    char skip_past_any(std::string_view characters) {
        rest_.remove_prefix(std::min(rest_.find_first_of(characters), rest_.size()));
        if (rest_.empty()) return '\0';
        const char found = rest_.front();
        rest_.remove_prefix(1);
        return found;
    }

    // Goes on into the next markup, if there is any. White space alone makes no node.
    bool skip_text() {
        if (rest_.find_first_not_of(whitespace) < rest_.find('<')) ++nodes_;
        return skip_past("<");
    }

    void skip_declaration() {
        if (take("--")) {
            skip_past("-->");
        } else if (take("[CDATA[")) {
            ++nodes_;
            skip_past("]]>");
        } else if (take("DOCTYPE") && !rest_.empty() && whitespace.find(rest_.front()) != std::string_view::npos) {
            skip_document_type();
        } else {
            skip_past(">");
        }
    }

    void skip_document_type() {
        size_t brackets = 0;
        while (const char found = skip_past_any(brackets > 0 ? "[]" : "[>")) {
            if (found == '>') return;
            brackets = found == '[' ? brackets + 1 : brackets - 1;
        }
    }

    // Whether the element has content. Names may hold quotes, and an element's name even an equals sign; only a quote
    // after an attribute's equals sign opens a value.
    bool skip_start_tag() {
        ++nodes_;
        char found = skip_past_any(" \t\r\n/>");
        while (found != '>' && found != '/' && found != '\0') {
            found = skip_past_any("=/>");
            if (found != '=') continue;
            ++nodes_;
            skip_past(skip_past_any("\"'") == '"' ? "\"" : "'");
        }
        if (found == '/') take(">");
        return found == '>';
    }

    std::string_view rest_;
    size_t nodes_ = 0;
};

}  // namespace

bool try_parse_xml(std::string_view text, xml_document& document) {
    document.clear();
    text = text.substr(0, text.find('\0'));
    if (text.size() > limits::text_bytes || !markup_scanner(text).is_within_limits()) return false;
    try {
        char* const copy = document.allocate_string(nullptr, text.size() + 1);
        copy[text.copy(copy, text.size())] = '\0';
        document.parse<rapidxml::parse_default>(copy);
    } catch (const std::exception&) {
        document.clear();
    }
    return document.first_node() != nullptr;
}

std::optional<std::string_view> xml_attribute(const xml_node& node, const char* name) {
    const auto* attribute = node.first_attribute(name);
    if (!attribute) return std::nullopt;
    return std::string_view(attribute->value(), attribute->value_size());
}

std::string print_xml(const xml_node& node) {
    std::string text;
    rapidxml::print(std::back_inserter(text), node, rapidxml::print_no_indenting);
    return text;
}

}  // namespace Vellumcore::ZEM
