// Splitting, shortening and matching of group lists.
#include "discovery/groups.h"

#include <algorithm>

#include "core/text.h"

namespace Vellumcore::ZEM {

std::vector<std::string> split_group_list(std::string_view text) {
    std::vector<std::string> names;
    size_t start = 0;
    while ((start = text.find_first_not_of(", ", start)) != std::string_view::npos) {
        const bool quoted = text[start] == '"';
        if (quoted) ++start;
        const size_t end = std::min(text.find(quoted ? '"' : ',', start), text.size());
        if (end > start) names.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string fit_group_list(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::string list;
    for (const std::string& name : split_group_list(text)) {
        const bool needs_quotes = name.front() == ' ' || name.find(',') != std::string::npos;
        const std::string entry = (list.empty() ? "" : ",") + (needs_quotes ? '"' + name + '"' : name);
        if (list.size() + entry.size() <= limit) list += entry;
    }
    return list;
}

bool share_a_group(const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
    return std::ranges::find_first_of(ours, theirs, equals_ignoring_case) != ours.end();
}

}  // namespace Vellumcore::ZEM
