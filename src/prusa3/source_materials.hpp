#pragma once

#include <filesystem>
#include <string>

#include "common/json_parse.hpp"
#include "prusa3/catalog.hpp"

namespace zorvik {

// A palette material type as the native presets type it: through the target's type_aliases.
std::string prusa3_material_type(const json& type, const json& target);

// Fills the first requested slots of a normalised project from the native slots the request
// picks, recolours them and applies per-slot material overrides; the native slot capacity stays.
void apply_prusa3_source_materials(json& project, const json& request, const json& target);

// Refuses process or material preset names that differ from the native configuration's.
void check_prusa3_native_preset_names(const json& container, const json& request);

// The whole material check on the catalog configuration of the request's machine and nozzle,
// which it takes over from the reading; the checked project stays in the reading for the
// composition of the same request.
void validate_prusa3_material_selection(const json& request, const json& target, Prusa3CatalogReading& catalog);

}  // namespace zorvik
