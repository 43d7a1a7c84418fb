#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// The package description of a PrusaSlicer 3 target: its model metadata lives in the native
// project, which is taken over and returned inside the description with the request's model
// objects (new ones from material indexes, with their names and volume types, or source objects
// with their settings carried over and extruders remapped) and layer ranges. `request` is the metadata request, `target` the
// target document. Fails with "PrusaSlicer 3: ..." or the JSON library's errors.
json compose_prusa3_model_metadata(json project, const json& request, const json& target);

}  // namespace zorvik
