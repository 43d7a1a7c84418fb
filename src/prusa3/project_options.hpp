#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// The project options of the PrusaSlicer 3 catalog configuration for the request's machine and nozzle
// (the catalog read for this request, load_prusa3_catalog_for_request).
json list_prusa3_project_options(const json& request, const json& target, const json& catalog);

}  // namespace zorvik
