// The plug-in file's rules.
#include "plugins/plugin_file.h"

#include <rapidjson/document.h>
#include <rapidjson/istreamwrapper.h>

namespace Vellumcore::ZEM::plugins {
namespace {

using json = rapidjson::Value;

// The first member of that name, if `object` is an object and the member is of the wanted type.
const json* find_member(const json& object, const char* name, bool (json::*is_wanted_type)() const) {
    if (!object.IsObject()) return nullptr;
    const auto member = object.FindMember(name);
    return member != object.MemberEnd() && (member->value.*is_wanted_type)() ? &member->value : nullptr;
}

// Null when the entry lacks the text or is turned off.
const char* enabled_text(const json& entry, const char* name) {
    if (find_member(entry, "Enabled", &json::IsFalse)) return nullptr;
    const json* text = find_member(entry, name, &json::IsString);
    return text ? text->GetString() : nullptr;
}

}  // namespace

plugin_file read_plugin_file(std::istream& text) {
    rapidjson::IStreamWrapper stream(text);
    rapidjson::Document root;
    // The iterative parser keeps deep nesting off the host's stack.
    if (root.ParseStream<rapidjson::kParseIterativeFlag>(stream).HasParseError()) return {};
    if (!find_member(root, "ZEM_MAJOR_VERSION", &json::IsInt)) return {};
    if (!find_member(root, "ZEM_MINOR_VERSION", &json::IsInt)) return {};
    const json* plugins = find_member(root, "Plugins", &json::IsObject);
    if (!plugins) return {};

    plugin_file file;
    for (const auto& entry : plugins->GetObject()) {
        if (const char* path = enabled_text(entry.value, "dll_x64")) file.libraries.emplace_back(path);
    }
    if (const json* sources = find_member(root, "Sources", &json::IsObject)) {
        for (const auto& entry : sources->GetObject()) {
            const char* name = enabled_text(entry.value, "Name");
            const char* address = enabled_text(entry.value, "IP");
            if (name && address) file.sources.push_back({name, address});
        }
    }
    return file;
}

}  // namespace Vellumcore::ZEM::plugins
