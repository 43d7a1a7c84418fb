/*
 * Copies the request's project_preset_name text under the given key and, when the project has an
 * inherits_group array, blanks its first entry; a request without the field changes nothing.
 */
#include "common/project_preset_name.hpp"

#include <string>

#include "common/input_readers.hpp"

namespace zorvik {

void apply_project_preset_name(json& project, std::string_view key, const json& request) {
    if (!request.is_object() || !request.contains("project_preset_name")) return;
    project[std::string(key)] = require_text(request, "project_preset_name", "request");
    const auto group = project.find("inherits_group");
    if (group == project.end()) return;
    // The name has already been written when this throws.
    if (!group->is_array()) throw_project_settings_error("project.inherits_group must be an array");
    if (!group->empty()) group->front() = "";
}

}  // namespace zorvik
