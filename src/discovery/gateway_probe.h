// Asks a gateway for an ICMP echo. The first answer shows that a new link really carries traffic.
#pragma once

#include "platform/address.h"

namespace Vellumcore::ZEM {

// Takes 250 ms at most. False without an answer, and when this process may not send ICMP.
bool icmp_probe(platform::ipv4_address gateway);

}  // namespace Vellumcore::ZEM
