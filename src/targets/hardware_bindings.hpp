#pragma once

#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// The target's build plate binding named by the request's build_plate_uid, else the first
// whose project_value equals the project's curr_bed_type, else a synthesised
// {build_plate_uid "", project_value, plate_value, sidecar_value}; always a new object.
json resolve_build_plate_binding(const json& project, const json& request, const json& target);

// The one machine_bindings entry for the machine and nozzle (two are refused).
const json& select_machine_binding(const json& target, std::string_view machine_uid, std::string_view nozzle_uid);

// The last build_plate_bindings entry for the plate, which the machine binding must support when
// it lists supported_build_plate_uids.
const json& select_build_plate_binding(const json& target, const json& machine_binding,
                                       std::string_view build_plate_uid);

// Refuses a machine/nozzle pair that the canonical data does not list, or that the target
// binds to another native machine preset.
void check_canonical_machine_binding(const json& canonical, const json& target, std::string_view slicer_id,
                                     std::string_view application_version, std::string_view machine_uid,
                                     std::string_view nozzle_uid, std::string_view machine_profile_name);

}  // namespace zorvik
