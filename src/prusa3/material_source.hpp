#pragma once

#include <string>

#include "common/json_parse.hpp"
#include "prusa3/catalog.hpp"

namespace zorvik {

// Catalog sources of one machine and nozzle are that hardware with other materials loaded. The
// first of them whose native slots hold the request's named presets and, in the native slot each
// palette slot reads (the slot map's, else its own), that slot's named preset and material type;
// without a slot map, else the first whose slots serve the palette's materials in another order;
// the first of them when none does, so the checks after selection word what does not fit.
const json& select_prusa3_material_source(Prusa3CatalogReading& reading, const json& request, const json& target);

// Every preset that the configurations of the request's machine and nozzle load, once each in
// catalog order, typed as the native slot that loads it ("" when no slot of its own
// configuration carries the name).
json list_prusa3_filament_profiles(Prusa3CatalogReading& reading, const json& request);

// The distinct native material types of those presets, in that order, joined by ", ".
std::string list_prusa3_loaded_types(Prusa3CatalogReading& reading, const json& request);

}  // namespace zorvik
