#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// Copies every scalar of the target's package_dialect.wipe_tower_placement.native_defaults
// whose key the project lacks into the project; keys the project has keep their values.
// Fails with ProjectSettingsError for a placement or defaults object of the wrong form.
void fill_wipe_tower_native_defaults(json& project, const json& target);

}  // namespace zorvik
