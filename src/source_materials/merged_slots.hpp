#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/json_parse.hpp"
#include "common/key_set.hpp"
#include "source_materials/merge_plan.hpp"

namespace zorvik {

// Keys whose merged value for a slot differs from a source's own, one set per merged slot.
using SlotRegistrations = std::vector<KeySet>;

json merge_slot_field(const MergePlan& plan, const std::string& key, const json& rule, std::uint64_t group_size,
                      SlotRegistrations& registrations, const json& defaults);
json merge_slot_colours(const MergePlan& plan, const std::string& key, SlotRegistrations& registrations);
json merge_slot_index_field(const MergePlan& plan, const std::string& key, std::uint64_t group_size);
json merge_matrix_field(const MergePlan& plan, const std::string& key, std::uint64_t group_size, const json& defaults);

}  // namespace zorvik
