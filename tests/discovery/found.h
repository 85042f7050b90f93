// Waiting for a finder's list, the way its users do: by its signal.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/mdns_listener.h"
#include "support/waiting.h"

namespace Vellumcore::ZEM::test {

// Each source as "NAME at ADDRESS".
inline testing::AssertionResult comes_to_list(mdns_listener& finder, const std::vector<std::string>& expected) {
    std::vector<std::string> listed;
    do {
        listed.clear();
        for (const source_record& source : finder.copy_sources())
            listed.push_back(source.name + " at " + source.address);
        if (listed == expected) return testing::AssertionSuccess();
    } while (finder.wait_for_change(patience_ms));
    return testing::AssertionFailure() << "the finder lists " << testing::PrintToString(listed);
}

}  // namespace Vellumcore::ZEM::test
