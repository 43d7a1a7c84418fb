#pragma once

#include <cstddef>

#include "common/json_parse.hpp"

namespace zorvik {

// The per-object settings that carry the source project's process settings (print settings,
// then first-tool settings) where they differ from the output project's. Differences in
// wipe_tower_width are ignored; any other difference must be a field the target's process
// contract lets an object override. Both projects are normalised. An extruder number is compared in the
// output's numbering, mapped through the object entry's source_slot_output_indexes when it has them (the
// result keeps the source's number, which the caller remaps): equal raw numbers name different slots
// whenever the mapping moves one.
json merge_prusa3_process_differences(const json& source, const json& output, const json& target,
                                      const json& object_entry = json::object(), std::size_t material_count = 0);

}  // namespace zorvik
