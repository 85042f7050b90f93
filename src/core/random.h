// Random numbers for pauses, picks and identifiers. They differ from process to process, and are no secret.
#pragma once

#include <cstdint>

namespace Vellumcore::ZEM {

// From 0 to limit - 1. Any thread may call it.
uint32_t random_below(uint32_t limit);

}  // namespace Vellumcore::ZEM
