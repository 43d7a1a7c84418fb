#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zorvik {

// Writes caller-computed wipe-tower values into project settings text through a dialect.
std::string patch_wipe_tower(std::string_view project_json, std::string_view settings_json,
                             std::string_view dialect_json);

// The same patch on a project already parsed (taken over and returned), so a caller holding the
// document does not write it out and read it back for every patch.
nlohmann::json patch_wipe_tower_document(nlohmann::json project, std::string_view settings_json,
                                         std::string_view dialect_json);

}  // namespace zorvik
