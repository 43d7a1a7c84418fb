#pragma once

#include <filesystem>

#include "common/json_parse.hpp"
#include "prusa3/catalog.hpp"

namespace zorvik {

// The project options of the PrusaSlicer 3 catalog configuration for the request's machine and nozzle.
json list_prusa3_project_options(const json& request, const json& target, Prusa3CatalogReading& catalog);

// The same options without copies of the target's settings contracts (still required), for the
// material resolution, which reads none of them.
json list_prusa3_material_options(const json& request, const json& target, Prusa3CatalogReading& catalog);

}  // namespace zorvik
