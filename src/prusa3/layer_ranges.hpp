#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// Sets the native model object's `ranges` from one layer range entry (`ranges`: inputs with
// min_z, max_z and the optional use_default_extruder, layer_height_mm, infill_density_percent),
// replacing any present. Values are checked against the target's process field specs.
void compose_prusa3_layer_ranges(json& object, const json& entry, const json& target);

}  // namespace zorvik
