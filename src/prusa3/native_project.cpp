#include "prusa3/native_project.hpp"

#include "common/project_settings_error.hpp"

namespace zorvik {

bool is_prusa3_target(const json& document) {
    return document.value("project_format", std::string()) == "prusa3";
}

void throw_prusa3_error(const std::string& message) { throw ProjectSettingsError("PrusaSlicer 3: " + message); }

const json& member_or(const json& object, const char* key, const json& fallback) {
    if (!object.is_object()) static_cast<void>(object.value(key, fallback));  // the library's refusal
    const auto found = object.find(key);
    return found == object.end() ? fallback : *found;
}

const json& first_config_container(const json& project) { return project.at("config_containers").at(0); }

json& first_config_container(json& project) { return project.at("config_containers").at(0); }

}  // namespace zorvik
