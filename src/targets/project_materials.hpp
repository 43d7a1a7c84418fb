#pragma once

#include <filesystem>

#include "common/json_parse.hpp"
#include "prusa3/catalog.hpp"

namespace zorvik {

// The material resolution of a PrusaSlicer 3 request against the catalog configuration of its
// machine and nozzle: every native preset supports the selected sheet.
json resolve_prusa3_materials(const json& request, const json& target, Prusa3CatalogReading& catalog);

}  // namespace zorvik
