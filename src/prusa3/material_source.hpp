#pragma once

#include "common/json_parse.hpp"
#include "prusa3/catalog.hpp"

namespace zorvik {

// Catalog sources of one machine and nozzle are that hardware with other materials loaded. The
// first of them whose native slots hold the request's named presets and, in the native slot each
// palette slot reads, that slot's named preset and (aliased) material type; the first of them when
// none does, so the checks after selection word what does not fit.
const json& select_prusa3_material_source(Prusa3CatalogReading& reading, const json& request, const json& target);

// Every preset that the configurations of the request's machine and nozzle load, once each in
// catalog order, typed as the native slot that loads it ("" when no slot of its own
// configuration carries the name).
json list_prusa3_filament_profiles(Prusa3CatalogReading& reading, const json& request);

}  // namespace zorvik
