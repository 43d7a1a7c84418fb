#pragma once

// The wipe-tower room: writes caller-computed wipe-tower values into project settings through a
// target's dialect, fills in a target's native wipe-tower defaults, and refuses wrong input with WipeTowerError.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/error.hpp"
#include "common/json_parse.hpp"

namespace zorvik {

// Raised when wipe-tower input is wrong; carries only its message.
class WipeTowerError : public Error {
public:
    using Error::Error;
};

// Writes caller-computed wipe-tower values into project settings text through a dialect.
std::string patch_wipe_tower(std::string_view project_json, std::string_view settings_json,
                             std::string_view dialect_json);

// The same patch on a project already parsed (taken over and returned), so a caller holding the
// document does not write it out and read it back for every patch.
nlohmann::json patch_wipe_tower_document(nlohmann::json project, std::string_view settings_json,
                                         std::string_view dialect_json);

// Copies every scalar of the target's package_dialect.wipe_tower_placement.native_defaults
// whose key the project lacks into the project; keys the project has keep their values.
// Fails with ProjectSettingsError for a placement or defaults object of the wrong form.
void fill_wipe_tower_native_defaults(json& project, const json& target);

}  // namespace zorvik
