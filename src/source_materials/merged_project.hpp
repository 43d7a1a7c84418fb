#pragma once

#include "common/json_parse.hpp"
#include "source_materials/merge_plan.hpp"

namespace zorvik {

// Merges several source projects into one palette: each output slot named by the request takes
// its per-slot values from the sources that map it; returns the merged project and the slot tables.
// Each source's project is taken out of request.merge_sources (the entries keep their other members).
MergeResult merge_source_projects(json project, json& request, const json& package_dialect, const json& machine,
                                  const json& plate);

}  // namespace zorvik
