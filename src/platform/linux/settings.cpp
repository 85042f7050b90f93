// The user's settings are the JSON file zem/settings.json in the XDG configuration folder.
#include "platform/settings.h"

#include <rapidjson/document.h>
#include <rapidjson/filereadstream.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Vellumcore::ZEM::platform {
namespace {

// Empty unless the variable holds an absolute path, so that the working folder never decides what is read.
std::string folder_from(const char* variable) {
    const char* value = secure_getenv(variable);
    return value && value[0] == '/' ? value : "";
}

std::string settings_path() {
    if (const std::string folder = folder_from("XDG_CONFIG_HOME"); !folder.empty()) {
        return folder + "/zem/settings.json";
    }
    if (const std::string home = folder_from("HOME"); !home.empty()) return home + "/.config/zem/settings.json";
    return {};
}

const rapidjson::Value* member_of(const rapidjson::Value* object, const char* name) {
    if (!object || !object->IsObject()) return nullptr;
    const auto member = object->FindMember(name);
    return member == object->MemberEnd() ? nullptr : &member->value;
}

}  // namespace

std::string user_setting(const char* section, const char* name) {
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(settings_path().c_str(), "re"), std::fclose);
    if (!file) return {};
    std::array<char, 4096> buffer{};
    rapidjson::FileReadStream stream(file.get(), buffer.data(), buffer.size());
    rapidjson::Document settings;
    // The iterative parser cannot be made to overflow the stack.
    if (settings.ParseStream<rapidjson::kParseIterativeFlag>(stream).HasParseError()) return {};
    const rapidjson::Value* value = member_of(member_of(&settings, section), name);
    return value && value->IsString() ? value->GetString() : "";
}

}  // namespace Vellumcore::ZEM::platform
