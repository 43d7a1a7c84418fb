#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// Writes wipe-tower settings (enabled, width_mm, positions, rotation_deg) into a PrusaSlicer 3
// native project, taken over, and returns the patched project. Fails with ProjectSettingsError
// ("PrusaSlicer 3: ...") or the JSON library's errors.
json apply_prusa3_wipe_tower(json project, const json& settings);

}  // namespace zorvik
