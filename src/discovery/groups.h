// Groups decide which finders see which sources. They travel as lists of names separated by commas.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Vellumcore::ZEM {

// The group of senders and finders that name none.
inline constexpr const char* default_group = "public";

// Spaces before a name are skipped, all others belong to it. A name in double quotes may hold commas.
std::vector<std::string> split_group_list(std::string_view text);

// The text itself when it has at most `limit` bytes; otherwise a list of those of its groups that fit whole.
std::string fit_group_list(std::string_view text, size_t limit);

// Letter case does not matter. An empty list shares nothing.
bool share_a_group(const std::vector<std::string>& ours, const std::vector<std::string>& theirs);

}  // namespace Vellumcore::ZEM
