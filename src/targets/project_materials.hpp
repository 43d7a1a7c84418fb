#pragma once

#include <filesystem>

#include "common/json_parse.hpp"
#include "prusa3/prusa3.hpp"
#include "targets/material_resolution.hpp"

namespace zorvik {

// The material resolution of a PrusaSlicer 3 request against the catalog configuration of its
// machine and nozzle: every native preset supports the selected sheet. Its slot records are those
// of resolve_native_materials for `slot_records`.
json resolve_prusa3_materials(const json& request, const json& target, Prusa3CatalogReading& catalog,
                              SlotRecords slot_records = SlotRecords::full);

}  // namespace zorvik
