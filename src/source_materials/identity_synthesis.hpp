#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// A copy of the project given one filament_settings_id per slot (and a filament_type when
// the default profile names a known material) when it has none and the request merges
// nothing; the identity comes from default_filament_profile.
json synthesize_filament_identity(json project, const json& request);

}  // namespace zorvik
