// A discovery server may send anything.
#include <cstdlib>
#include <string>

#include "discovery/service_list.h"

using namespace Vellumcore::ZEM;

namespace {

// Cuts the input in the middle, gives both halves to a document_splitter, and parses each document
// that comes out as well as the unfinished rest. A list that the parser refuses counts as empty,
// while a source it accepts must have a name and the address that was passed in.
void read(const std::string& text) {
    const auto sources = parse_service_list_xml(platform::loopback_address, discovery_server_port, text);
    for (const source_record& source : sources.value_or(std::vector<source_record>{})) {
        if (source.name.empty() || source.ipv4 != platform::loopback_address) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    document_splitter splitter;
    std::vector<std::string> documents = splitter.append({data, size / 2});
    for (std::string& text : splitter.append({data + size / 2, size - size / 2})) documents.push_back(std::move(text));
    documents.push_back(splitter.unfinished());
    for (const std::string& text : documents) read(text);

    // The same texts inside a sound document, where chance would rarely take them.
    documents.resize(4);
    // The resize has padded with empty texts or dropped the surplus, so indexes 0 to 3 exist
    // however few documents came out.
    read("<zem><addresses><address>" + documents[0] + "</address></addresses><services><service name='a" +
         documents[1] + "' port='1" + documents[2] + "'><groups><group>" + documents[3] +
         "</group></groups></service></services></zem>");
    return 0;
}
