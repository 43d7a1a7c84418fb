#pragma once

// The source materials room: carries a request's palette of source materials, or several merged
// source projects, into a project's filament slots, with the checks, overrides and flush volumes that go with it.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/applied_keys.hpp"
#include "common/json_parse.hpp"
#include "slots/slots.hpp"

namespace zorvik {

struct MergeResult {
    json project;
    json merged_slots;
    json source_slot_mappings;
    std::uint64_t merged_slot_count = 0;
};

// The request turned into a target_binding request with target-native material presets when
// the project's machine and every requested material have target bindings; null otherwise.
json derive_target_binding_request(const json& project, const json& request, const json& target);

// The flush volumes of a finished project for its slot count (FlashStudio palettes get a
// one-nozzle matrix), a built matrix held in `form`.
void apply_project_flush_volumes(json& project, const json& request, const json& target,
                                 MatrixForm form = MatrixForm::array);

// A copy of the project given one filament_settings_id per slot (and a filament_type when
// the default profile names a known material) when it has none and the request merges
// nothing; the identity comes from default_filament_profile.
json synthesize_filament_identity(json project, const json& request);

// The material type of one source_materials entry: its trimmed explicit material_type,
// else a type derived from its name ("PETG-CF", "PETG HF", "PETG Translucent",
// "PETG Basic", "PLA Basic" or "").
std::string source_material_type(const json& entry);

// The package dialect whose array rules are derived from the base project's own per-slot arrays.
json synthesize_merge_array_rules(const json& package_dialect, const json& project);

const json& require_nonempty_array(const json& object, std::string_view key, std::string_view context);

// Merges several source projects into one palette: each output slot named by the request takes
// its per-slot values from the sources that map it; returns the merged project and the slot tables.
// Each source's project is taken out of request.merge_sources (the entries keep their other members).
MergeResult merge_source_projects(json project, json& request, const json& package_dialect, const json& machine,
                                  const json& plate);

// A request's process overrides, read through the target's process settings contract: the
// composition and the source-material road both write them.

// Every process override of a request (request.process_settings strictly, then the top-level
// members the contract knows, which win) as native key -> normalised text. Changes nothing.
json collect_process_overrides(const json& request, const json& target);

// Collects and checks every override first, then writes them into the project (array fields as
// one equal element per entry) and appends the native keys written to `applied_keys`.
void write_process_overrides(json& project, const json& request, const json& target, AppliedKeyList& applied_keys);

// The project cut down to the slots of its filament_settings_id (copied only when it holds more).
json compact_slot_arrays(json project, const json& snapshot_rules);

// The project with the request's source_materials palette carried into its filament slots:
// identity, slot layout, colours, per-slot values, flush volumes, slicer fields and the
// difference list, a built flush matrix held in `form`. The arguments are only read.
json compose_source_materials(json project, const json& request, const json& target,
                              MatrixForm form = MatrixForm::array);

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
