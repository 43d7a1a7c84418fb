#pragma once

#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Writes the request's project_preset_name under `key`; a present inherits_group loses its first name.
void apply_project_preset_name(json& project, std::string_view key, const json& request);

}  // namespace zorvik
