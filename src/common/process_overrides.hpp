#pragma once

#include <string_view>

#include "common/applied_keys.hpp"
#include "common/json_parse.hpp"

namespace zorvik {

// A request's process overrides, read through the target's process settings contract: the
// composition and the source-material road both write them.

// One of the request's own fields, which keep their meaning whatever the process contract names.
bool is_fixed_request_field(std::string_view key);

// The same for the PrusaSlicer 3 road, whose request carries a few fields of its own and lacks others.
bool is_prusa3_fixed_request_field(std::string_view key);

// A project composed for OrcaSlicer holds its precise outer wall off unless the request sets it; every
// road that composes one (templates, built-in sources, source palettes, automatic bindings) asks here.
inline constexpr char precise_outer_wall_key[] = "precise_outer_wall";
inline constexpr char precise_outer_wall_off[] = "0";
bool turns_off_precise_outer_wall(std::string_view slicer_id);

// Every process override of a request (request.process_settings strictly, then the top-level
// members the contract knows, which win) as native key -> normalised text. Changes nothing.
json collect_process_overrides(const json& request, const json& target);

// Collects and checks every override first, then writes them into the project (array fields as
// one equal element per entry) and appends the native keys written to `applied_keys`.
void write_process_overrides(json& project, const json& request, const json& target, AppliedKeyList& applied_keys);

}  // namespace zorvik
