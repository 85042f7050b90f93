// Any text, repeated until it could nest too deeply: what is accepted is never deeper than the limit.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/limits.h"
#include "wire/xml.h"

namespace Vellumcore::ZEM {
namespace {

int depth_below(const xml_node& node) {
    int depth = 0;
    for (const xml_node* child = node.first_node(); child; child = child->next_sibling()) {
        if (child->type() == rapidxml::node_element) depth = std::max(depth, 1 + depth_below(*child));
    }
    return depth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string opening, closing;
    for (int level = 0; level <= limits::xml_depth; ++level) {
        opening += text.substr(0, 100);
        closing += "</a>";
    }
    for (const std::string& candidate : {std::string(text), opening + closing}) {
        xml_document document;
        if (try_parse_xml(candidate, document) && depth_below(document) > limits::xml_depth) std::abort();
    }
    return 0;
}

}  // namespace Vellumcore::ZEM
