// Any datagram may be heard, and the query that lists what was heard must be sound.
#include <cstdlib>

#include "discovery/browse_cache.h"
#include "support/mdns_peer.h"

using namespace Vellumcore::ZEM;

namespace {

void hear(std::span<const uint8_t> datagram) {
    mdns_message message;
    message.parse(datagram);
    browse_cache cache;
    cache.merge(message, 0);
    for (const auto& [address, records] : cache.hosts()) {
        for (const discovery_host_record& record : records) static_cast<void>(record.to_source());
    }
    for (const mdns_packet& packet : cache.make_query({}, 0)) {
        mdns_message query;
        if (!query.parse(packet.bytes()) || query.sender_id == mdns_sender_id{}) std::abort();
        for (const mdns_answer& known : query.answers) {
            if (!message.has_ptr_answer(known.name, known.target)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hear({data, size});

    // Chance rarely makes three records that belong together, so the input also serves as changes to an announcement.
    static const mdns_packet sound = test::fake_source{"PC (Cam)"}.packet();
    std::vector<uint8_t> changed(sound.bytes().begin(), sound.bytes().end());
    for (size_t i = 0; i + 1 < size; i += 2) changed[data[i] % changed.size()] = data[i + 1];
    hear(changed);
    return 0;
}
