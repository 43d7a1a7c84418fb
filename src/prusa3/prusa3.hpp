#pragma once

#include "common/json_parse.hpp"

// What other rooms use of PrusaSlicer 3 projects besides the function below; every other header of the room
// is its own.
#include "prusa3/catalog.hpp"
#include "prusa3/composition.hpp"
#include "prusa3/flatten.hpp"
#include "prusa3/material_slots.hpp"
#include "prusa3/model_metadata.hpp"
#include "prusa3/native_number.hpp"
#include "prusa3/native_project.hpp"
#include "prusa3/normalize.hpp"
#include "prusa3/project_options.hpp"
#include "prusa3/source_catalog.hpp"
#include "prusa3/source_materials.hpp"

namespace zorvik {

// Writes wipe-tower settings (enabled, width_mm, positions, rotation_deg) into a PrusaSlicer 3
// native project, taken over, and returns the patched project. Fails with ProjectSettingsError
// ("PrusaSlicer 3: ...") or the JSON library's errors.
json apply_prusa3_wipe_tower(json project, const json& settings);

}  // namespace zorvik
