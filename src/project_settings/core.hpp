#pragma once

#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Carries out one composition request on a base project the caller has built (so it holds no
// repeated keys); returns the composition result object, its project not yet written
// (write_composition_result_text).
json compose_project_settings_parsed(json project, json request, const json& canonical, const json& target);

}  // namespace zorvik
