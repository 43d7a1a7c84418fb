#pragma once

#include <cstdint>

#include "common/json_parse.hpp"

namespace zorvik {

// Folds the material slots of several native source projects into the output project's slots
// (the ids the request names, in ascending order); returns {merged_slots, source_slot_mappings}.
json merge_prusa3_source_projects(json& project, const json& request, const json& target);

}  // namespace zorvik
