#pragma once

#include <filesystem>

#include "common/json_parse.hpp"
#include "prusa3/catalog.hpp"

namespace zorvik {

// The project options of the PrusaSlicer 3 catalog configuration for the request's machine and nozzle.
json list_prusa3_project_options(const json& request, const json& target, Prusa3CatalogReading& catalog);

}  // namespace zorvik
