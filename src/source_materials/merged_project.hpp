#pragma once

#include <vector>

#include "common/json_parse.hpp"
#include "source_materials/merge_plan.hpp"

namespace zorvik {

// Merges several source projects into one palette: each output slot named by the request takes
// its per-slot values from the sources that map it; returns the merged project and the slot tables.
// Each source's project is taken out of request.merge_sources (the entries keep their other members).
MergeResult merge_source_projects(json project, json& request, const json& package_dialect, const json& machine,
                                  const json& plate);

// The project that supplies values for slots and slot pairs no source supplies, or null; it is
// taken out of request.merge_default_project.
json build_native_transition_defaults(json& request, const json& machine, const json& merge_dialect,
                                      const MergePlan& plan);

MergeResult build_merged_project(const MergePlan& plan, const json& merge_dialect, const json& defaults);

bool sources_supply_flush_matrix(const MergePlan& plan);
bool all_sources_singleton(const std::vector<MergeSource>& sources, const std::string& key);

}  // namespace zorvik
