/*
 * Recognises a prusa3 target, prefixes failures with "PrusaSlicer 3: " and reaches element 0 of
 * config_containers.
 */
#include "prusa3/native_project.hpp"

#include "common/project_settings_error.hpp"
#include "prusa3/prusa3.hpp"

namespace zorvik {

bool is_prusa3_target(const json& document) {
    // A document without project_format compares its empty default, so it is not a target.
    return document.value("project_format", std::string()) == "prusa3";
}

void throw_prusa3_error(const std::string& message) { throw_project_settings_error("PrusaSlicer 3: " + message); }

const json& first_config_container(const json& project) { return project.at("config_containers").at(0); }

json& first_config_container(json& project) { return project.at("config_containers").at(0); }

}  // namespace zorvik
