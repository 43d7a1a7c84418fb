#pragma once

#include "bindings/json_parse.hpp"

namespace zorvik {

// The readers of a PrusaSlicer 3 native project that the source readers and template import use.
// Until the native project subsystem is part of the build, native_reading_unavailable.cpp stands
// in for them; it goes when the real definitions arrive.

// The one accepted full form of a native project (an exported single container is wrapped);
// fails with ProjectSettingsError "PrusaSlicer 3: ..." or the JSON library's errors.
json normalize_prusa3_project(json document);

// The flat settings view of a normalised project under the canonical keys.
json flatten_prusa3_project(const json& project);

// The SourceMaterialSlot array of a normalised project.
json read_prusa3_material_slots(const json& project);

}  // namespace zorvik
