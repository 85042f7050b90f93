// Spells out control elements.
#include "wire/elements.h"

#include "wire/headers.h"

namespace Vellumcore::ZEM {

// With an empty attribute list the result is only the tag and the closing slash, since each pair
// brings its own leading space.
std::string empty_element(std::string_view tag, attribute_list attributes) {
    std::string text = "<";
    text += tag;
    for (const auto& [name, value] : attributes) text.append(" ").append(name).append("=\"").append(value).append("\"");
    return text + "/>";
}

std::string version_text() {
    // The strings from to_string live until the call returns, and by then empty_element has copied
    // the views.
    return empty_element("zem_version", {{"text", std::to_string(zem_send::text_version)},
                                         {"video", std::to_string(zem_send::video_version)},
                                         {"audio", std::to_string(zem_send::audio_version)},
                                         {"chunk", std::to_string(zem_send::chunk_version)}});
}

}  // namespace Vellumcore::ZEM
