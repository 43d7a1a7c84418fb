#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "common/json_parse.hpp"
#include "common/wipe_tower_defaults.hpp"

namespace zorvik {

// Fills the target's wipe-tower defaults, then patches the request's prime tower switch, width,
// rotation and per-plate positions into the project through patch_wipe_tower.
void apply_wipe_tower_request(json& project, const json& request, const json& target);

}  // namespace zorvik
