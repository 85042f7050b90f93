// Takes the command out of its element and sends it as a line.
#include "send/control_bridge.h"

#include <memory>
#include <utility>

#include "wire/xml.h"

namespace Vellumcore::ZEM {
namespace {

constexpr platform::ipv4_endpoint control_service{platform::loopback_address, 6677};

// Enough for any burst. More would only be carried out long after they were meant.
constexpr int32_t most_waiting_commands = 64;

}  // namespace

control_bridge::control_bridge()
    : client_(control_service), thread_("zems|bridge", [this](const std::string& element) { send_command(element); }) {}

void control_bridge::forward(std::string element) {
    const in_flight backlog = waiting_.load();
    if (backlog.messages >= most_waiting_commands || is_text_flood(backlog)) return;
    const size_t size = element.size();
    thread_.push(std::move(element));
    waiting_.begin(0, size);
}

void control_bridge::send_command(const std::string& element) {
    waiting_.end(0, element.size());
    const auto document = std::make_unique<xml_document>();
    if (!try_parse_xml(element, *document)) return;
    if (const auto command = xml_attribute(*document->first_node(), "command")) {
        client_.send(*command);
        client_.send("\r\n");
    }
}

}  // namespace Vellumcore::ZEM
