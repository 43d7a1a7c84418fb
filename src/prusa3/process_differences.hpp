#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// The per-object settings that carry the source project's process settings (print settings,
// then first-tool settings) where they differ from the output project's. Differences in
// wipe_tower_width are ignored; any other difference must be a field the target's process
// contract lets an object override. Both projects are normalised.
json merge_prusa3_process_differences(const json& source, const json& output, const json& target);

}  // namespace zorvik
