#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// Fills the target's wipe-tower defaults, then patches the request's prime tower switch, width,
// rotation and per-plate positions into the project through patch_wipe_tower.
void apply_wipe_tower_request(json& project, const json& request, const json& target);

}  // namespace zorvik
