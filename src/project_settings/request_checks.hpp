#pragma once

#include <cstdint>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// One of the request's own fields, which keep their meaning whatever the process contract names.
bool is_fixed_request_field(std::string_view key);

// Refuses the first request member, in ascending key order, that is neither one of the fixed
// request fields nor named by the target's process contract.
void check_request_fields(const json& request, const json& target);

// The canonical machine must list the nozzle and the plate, and both must exist as canonical entries.
void check_canonical_machine_support(const json& canonical, std::string_view machine_uid,
                                     std::string_view nozzle_uid, std::string_view build_plate_uid);

// A project curr_bed_type, when present, must be the plate binding's project value.
void check_preserve_template_plate(const json& project, const json& binding);

// The project's filament identity arrays agree on its slots; returns the slot count. An empty
// filament_ids entry passes only where empty ids are allowed.
std::uint64_t check_filament_identity_slots(const json& project, bool empty_ids_allowed);

// The project's filament slots agree across its per-slot arrays, colours included; returns the slot count.
std::uint64_t check_project_filament_slots(const json& project);
void check_project_filament_slots(const json& project, std::uint64_t& slot_count);

// The project's printer_model and nozzle_diameter equal the machine binding's, as JSON values.
void check_source_machine(const json& project, const json& machine_binding);

}  // namespace zorvik
