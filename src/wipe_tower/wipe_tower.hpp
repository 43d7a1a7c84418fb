#pragma once

#include <string>
#include <string_view>

namespace zorvik {

// Writes caller-computed wipe-tower values into project settings text through a dialect.
std::string patch_wipe_tower(std::string_view project_json, std::string_view settings_json,
                             std::string_view dialect_json);

}  // namespace zorvik
