#pragma once

#include <cstdint>

#include "common/json_parse.hpp"

namespace zorvik {

// Checks of a source project against itself and against the target's machine and plate bindings,
// run by the composition and by every merged source alike.

// The project's filament identity arrays agree on its slots; returns the slot count. An empty
// filament_ids entry passes only where empty ids are allowed.
std::uint64_t check_filament_identity_slots(const json& project, bool empty_ids_allowed);

// The project's filament slots agree across its per-slot arrays, colours included; returns the slot count.
std::uint64_t check_project_filament_slots(const json& project);

// The project's printer_model and nozzle_diameter equal the machine binding's, as JSON values.
void check_source_machine(const json& project, const json& machine_binding);

// A project curr_bed_type, when present, must be the plate binding's project value.
void check_preserve_template_plate(const json& project, const json& binding);

}  // namespace zorvik
