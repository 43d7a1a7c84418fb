#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// The material resolution of a PrusaSlicer 3 request against the catalog configuration of its
// machine and nozzle: every native preset supports the selected sheet. `catalog` is the one read
// for this request (load_prusa3_catalog_for_request).
json resolve_prusa3_materials(const json& request, const json& target, const json& catalog);

}  // namespace zorvik
