#pragma once

#include <cstdint>
#include <string_view>

#include "common/applied_keys.hpp"
#include "common/json_parse.hpp"

namespace zorvik {

// In target_native_preset mode, turns a registry machine template (no filament slots) into a
// project with one slot per filament type and completes its identity and native defaults.
void apply_registry_machine_template(json& project, const json& machine_binding, std::string_view material_mode,
                                     const json& request);

// The request's filament_colour and filament_multi_colour replace the first slots' values.
void apply_request_colours(json& project, const json& request, std::uint64_t slot_count,
                           AppliedKeyList& applied_keys);

}  // namespace zorvik
