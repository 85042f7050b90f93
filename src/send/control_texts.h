// The XML elements that a sender writes itself, and the rules for texts that it treats specially.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/address.h"
#include "send/tally.h"
#include "wire/elements.h"
#include "zem/zem.h"

namespace Vellumcore::ZEM {

inline constexpr std::string_view goodbye_text = "<zem_close/>";
inline constexpr std::string_view no_routing_text = "<zem_routing/>";

std::string tally_echo_text(const tally_state& tally);

// Receivers read these values as they stand, so nothing is escaped. There is no text when the name or the address holds
// a double quote, which would end its attribute. A null name or address counts as empty.
std::optional<std::string> failover_text(const ZEMlib_source& source);
std::optional<std::string> routing_text(const ZEMlib_source& source);

// The application's capabilities with the address by which a receiver reached us in place of each "%IP%".
std::string capabilities_text(std::string_view pattern, platform::ipv4_address local_address);

// What happens to a text from a receiver or a plug-in once the connection's own elements have been taken out.
enum class text_destination { nowhere, control_bridge, application };
text_destination destination_of(std::string_view text);

// The name with a space for each character that a source's name may not hold.
std::string valid_source_name(std::string_view name);

}  // namespace Vellumcore::ZEM
