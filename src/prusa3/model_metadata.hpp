#pragma once

#include "bindings/json_parse.hpp"

namespace zorvik {

// The package description of a PrusaSlicer 3 target: its model metadata lives in the native
// project, which is taken over. `request` is the metadata request, `target` the target document.
json compose_prusa3_model_metadata(json project, const json& request, const json& target);

}  // namespace zorvik
