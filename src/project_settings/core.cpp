/*
 * Composes the project settings from documents that are already parsed. compose_documents hands
 * prusa3 targets to their own composer. For other targets it checks the request and then picks a
 * road by hardware_mode. target_binding rebinds the project to the target's machine, nozzle and
 * plate; preserve_source keeps the project's own hardware. auto first tries target_binding with a
 * request derived from the project, and falls back to preserve_source when that road throws
 * ProjectSettingsError. Both roads end in build_composition_result, with effective settings tagged
 * by the road taken.
 */
#include "project_settings/core.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "common/applied_keys.hpp"
#include "common/input_readers.hpp"
#include "common/project_preset_name.hpp"
#include "common/project_settings_error.hpp"
#include "project_settings/array_rules.hpp"
#include "project_settings/check_request.hpp"
#include "project_settings/result.hpp"
#include "project_settings/slot_plan.hpp"
#include "project_settings/snapshot_differences.hpp"
#include "project_settings/step_native_presets.hpp"
#include "project_settings/step_preparation.hpp"
#include "project_settings/step_wipe_tower_request.hpp"
#include "prusa3/prusa3.hpp"
#include "slots/slots.hpp"
#include "source_materials/source_materials.hpp"
#include "targets/targets.hpp"

namespace zorvik {
namespace {

// A request without hardware_mode takes the target_binding road.
std::string hardware_mode(const json& request) { return request.value("hardware_mode", std::string("target_binding")); }

// Slicer id and application version must both equal the target contract's.
void check_request_identity(const json& request, const json& target) {
    const std::string slicer = require_text(request, "slicer_id", "request");
    const std::string version = require_text(request, "application_version", "request");
    const json& contract = require_member(target, "target_contract", "target data");
    if (require_text(contract, "slicer_id", "target contract") != slicer ||
        require_text(contract, "application_version", "target contract") != version) {
        throw_project_settings_error("request slicer/version does not match the target data");
    }
}

// The request's choices on the target_binding road, read and checked before anything changes.
struct BindingChoices {
    std::string machine_uid;
    std::string nozzle_uid;
    std::string build_plate_uid;
    std::string material_mode;
    bool merging = false;
    bool native_presets = false;
};

// A merge names every output slot's source itself; a layout or mapping beside it would go unread.
void refuse_slot_mapping_beside_merge(const json& request) {
    if (request.contains("filament_slot_mode") || request.contains("default_filament_source_slot") ||
        request.contains("filament_source_slots")) {
        throw_project_settings_error("merge_sources already contains the explicit source-to-output slot mapping");
    }
}

// Every choice is checked before compose_target_binding changes anything. A merge requires
// preserve_template, and native material selections require target_native_preset.
BindingChoices read_binding_choices(const json& request) {
    BindingChoices choices;
    choices.machine_uid = require_text(request, "machine_uid", "request");
    choices.nozzle_uid = require_text(request, "nozzle_uid", "request");
    choices.build_plate_uid = require_text(request, "build_plate_uid", "request");
    choices.material_mode = require_text(request, "material_mode", "request");
    if (choices.material_mode != "preserve_template" && choices.material_mode != "target_native_preset") {
        throw_project_settings_error("request.material_mode must be preserve_template or target_native_preset");
    }
    choices.native_presets = choices.material_mode == "target_native_preset";
    choices.merging = request.contains("merge_sources");
    if (choices.merging) {
        if (choices.native_presets) {
            throw_project_settings_error("merged source projects must preserve already-composed materials");
        }
        refuse_slot_mapping_beside_merge(request);
    }
    const bool one_material = request.contains("material_uid");
    const bool slot_materials = request.contains("material_uids");
    if (one_material && slot_materials) {
        throw_project_settings_error("request.material_uid and request.material_uids are mutually exclusive");
    }
    if (!choices.native_presets && (one_material || slot_materials)) {
        throw_project_settings_error(
            "preserve_template does not accept material_uid or material_uids native selections");
    }
    return choices;
}

json compose_target_binding(json project, json request, const json& canonical, const json& target) {
    const BindingChoices choices = read_binding_choices(request);
    check_canonical_machine_support(canonical, choices.machine_uid, choices.nozzle_uid, choices.build_plate_uid);
    const json& machine = select_machine_binding(target, choices.machine_uid, choices.nozzle_uid);
    const json& plate = select_build_plate_binding(target, machine, choices.build_plate_uid);
    const json& dialect = require_member(target, "package_dialect", "target data");

    json merged_slots = json::array();
    json source_slot_mappings = json::array();
    std::uint64_t slot_count = 0;
    if (choices.merging) {
        MergeResult merged = merge_source_projects(std::move(project), request, dialect, machine, plate);
        project = std::move(merged.project);
        // A merged project without its own bed type takes the plate's project value.
        if (!project.is_object() || !project.contains("curr_bed_type")) {
            project["curr_bed_type"] = require_text(plate, "project_value", "build plate");
        }
        merged_slots = std::move(merged.merged_slots);
        source_slot_mappings = std::move(merged.source_slot_mappings);
        slot_count = merged.merged_slot_count;
    } else {
        check_source_machine(project, machine);
        apply_registry_machine_template(project, machine, choices.material_mode, request);
        // The project is also cut to one variant per slot when the dialect has no
        // filament_snapshot.
        if (const auto rules = dialect.find("filament_snapshot"); rules == dialect.end() || !reads_slot_variants(*rules)) {
            keep_first_variant_per_slot(project);
        }
        slot_count = check_project_filament_slots(project);
    }

    const SlotPlan plan = plan_filament_slots(request, slot_count);
    // Merged and native-preset projects skip the plate check for preserve_template.
    if (!choices.native_presets && !choices.merging) check_preserve_template_plate(project, plate);
    std::vector<NativeMaterialBinding> natives;
    if (choices.native_presets) {
        natives = resolve_native_material_bindings(request, canonical, target, plan.output_slot_count);
        // The presets write one value per slot: every per-variant array keeps each slot's first
        // variant alike, before the slots are laid out.
        if (writes_one_variant_per_slot(natives)) keep_first_variant_per_slot(project);
    }
    const bool explicit_slots = has_explicit_source_slot(plan);
    AppliedKeyList applied_keys;
    if (choices.merging) {
        // The merge has laid out the slots already.
    } else if (plan.compact || explicit_slots) {
        apply_filament_array_rules(project, request, dialect, machine, plan, applied_keys, target_label(target));
        // Once the rules have run, every later step counts slots at the plan's output size.
        slot_count = plan.output_slot_count;
    } else {
        apply_first_variant_per_slot(project, machine, slot_count);
    }
    // The request named the plate: a project that has no bed type of its own takes the bound one.
    if (choices.native_presets || !project.contains("curr_bed_type")) {
        project["curr_bed_type"] = require_text(plate, "project_value", "build plate");
    }
    write_process_overrides(project, request, target, applied_keys);
    if (choices.native_presets) {
        apply_native_material_parameters(project, natives, machine);
        // With native presets, the snapshot steps use the slot count laid out above.
        classify_snapshot_difference_entries(project, dialect, slot_count, natives, request);
        apply_snapshot_default_filament_profile(project, dialect, slot_count);
    } else if (explicit_slots) {
        refresh_snapshot_filament_identity(project, dialect, plan);
    }
    apply_wipe_tower_request(project, request, target);
    apply_request_colours(project, request, slot_count, applied_keys);
    if (choices.native_presets) apply_snapshot_colours(project, request, dialect);
    if (plan.disable_cut_retraction) apply_cut_retraction_disable(project, dialect, slot_count, applied_keys);
    // Every earlier step has added its keys to applied_keys by now.
    update_snapshot_difference_list(project, dialect, slot_count, applied_keys, choices.merging);
    json wipe_tower_dialect = require_member(dialect, "wipe_tower", "package dialect");
    // Nothing reads the matrix again before the result is written (write_composition_result_text).
    apply_project_flush_volumes(project, request, target, MatrixForm::compact);
    apply_project_preset_name(project, "print_settings_id", request);

    json effective = build_effective_settings(project, choices.material_mode, choices.machine_uid, choices.nozzle_uid,
                                              choices.build_plate_uid);
    json result =
        build_composition_result(std::move(project), dialect, plate, std::move(wipe_tower_dialect), std::move(effective));
    // Tags the road taken, as the preserve_source road tags its own.
    result["effective_settings"]["hardware_mode"] = "target_binding";
    if (choices.merging) {
        result["merged_slots"] = std::move(merged_slots);
        result["source_slot_mappings"] = std::move(source_slot_mappings);
    }
    return result;
}

// The preserve_source road: the project's own hardware stays. Returns the result object, its
// project not yet written.
json compose_preserve_source_hardware(json project, json request, const json& target) {
    // Only source materials are accepted here. A missing material_mode counts as
    // preserve_template.
    const std::string material_mode = request.value("material_mode", std::string("preserve_template"));
    if (material_mode != "preserve_template" || request.contains("material_uid") ||
        request.contains("material_uids")) {
        throw_project_settings_error(
            "preserve_source hardware requires source materials rather than native material bindings");
    }
    const json binding = resolve_build_plate_binding(project, request, target);
    const bool merging = request.contains("merge_sources");
    const json& dialect = require_member(target, "package_dialect", "target data");
    json merged_slots = json::array();
    json source_slot_mappings = json::array();
    if (merging) {
        refuse_slot_mapping_beside_merge(request);
        // The empty static list lets the loop run when merge_sources is not an array.
        static const json::array_t no_entries;
        require_member(dialect, "filament_snapshot", "package dialect");
        const json& entries = request.at("merge_sources");
        // Entries only: a merge_sources that is not an array is refused by the merge plan.
        for (const json& source : entries.is_array() ? entries.get_ref<const json::array_t&>() : no_entries) {
            if (!source.is_object() || !source.contains("project_settings")) continue;
            const json& other = source.at("project_settings");
            for (const char* key : {"printer_model", "nozzle_diameter", "printable_area", "printable_height",
                                    "curr_bed_type"}) {
                // A key missing from either project compares as null, so a key both lack passes.
                if (other.value(key, json()) != project.value(key, json())) {
                    throw_project_settings_error(std::string("merged source hardware differs at ") + key);
                }
            }
        }
        // The merge reads every source's slots value by value.
        expand_compact_matrices(project);
        // The merge gets a machine built from the source project's own values in place of a target
        // binding.
        const json machine = {{"nozzle_diameter", require_member(project, "nozzle_diameter", "source project")},
                              {"printer_model", require_member(project, "printer_model", "source project")}};
        MergeResult merged = merge_source_projects(std::move(project), request, dialect, machine, binding);
        project = std::move(merged.project);
        merged_slots = std::move(merged.merged_slots);
        source_slot_mappings = std::move(merged.source_slot_mappings);
    } else if (project.is_object() && project.contains("filament_settings_id")) {
        // An identity synthesised for a template agrees by construction; a saved one is checked.
        check_source_slot_arrays(project);
    }
    // Nothing reads the matrix again before the result is written (write_composition_result_text).
    project = compose_source_materials(std::move(project), request, target, MatrixForm::compact);
    // The plate's bed type is written only when the request named a plate.
    if (request.contains("build_plate_uid")) project["curr_bed_type"] = binding.at("project_value");
    AppliedKeyList applied_keys;
    write_process_overrides(project, request, target, applied_keys);
    json wipe_tower_dialect = require_member(dialect, "wipe_tower", "package dialect");
    apply_wipe_tower_request(project, request, target);
    apply_project_preset_name(project, "print_settings_id", request);
    // Machine and nozzle uids are empty on this road, since no target machine is bound.
    json effective = build_effective_settings(project, "preserve_template", "", "",
                                              binding.value("build_plate_uid", std::string()));
    effective["hardware_mode"] = "preserve_source";
    json result =
        build_composition_result(std::move(project), dialect, binding, std::move(wipe_tower_dialect), std::move(effective));
    if (merging) {
        result["merged_slots"] = std::move(merged_slots);
        result["source_slot_mappings"] = std::move(source_slot_mappings);
    }
    return result;
}

// Steps 2 onwards of the core, on documents already parsed.
json compose_documents(json project, json request, const json& canonical, const json& target) {
    if (is_prusa3_target(target)) return compose_prusa3_project_settings(std::move(project), request, target);
    check_request_fields(request, target);
    collect_process_overrides(request, target);
    // This runs before the identity check and before the auto road is chosen, so the
    // preserve_source fallback keeps it too.
    if (hardware_mode(request) == "auto" && project.is_object() && project.contains("printer_settings_id")) {
        project["print_compatible_printers"] = json::array({project.at("printer_settings_id")});
    }
    check_request_identity(request, target);
    drop_surplus_slot_entries(project);

    std::string mode = hardware_mode(request);
    if (mode == "auto") {
        json derived = derive_target_binding_request(project, request, target);
        const json binding = resolve_build_plate_binding(project, request, target);
        const std::string plate_uid = binding.value("build_plate_uid", std::string());
        // The target_binding attempt is made only when a request could be derived and a plate uid
        // resolved.
        if (!derived.is_null() && !plate_uid.empty()) {
            derived["build_plate_uid"] = plate_uid;
            // The target_binding road's own checks decide: a project it refuses keeps its own hardware.
            try {
                // project is passed as a copy, not moved, so the fallback below still has the
                // original project.
                return compose_target_binding(project, std::move(derived), canonical, target);
            } catch (const ProjectSettingsError&) {
            }
        }
        // The request is rewritten so every later step sees preserve_source.
        request["hardware_mode"] = "preserve_source";
        mode = "preserve_source";
    }
    if (mode == "preserve_source") return compose_preserve_source_hardware(std::move(project), std::move(request), target);
    if (mode == "target_binding") return compose_target_binding(std::move(project), std::move(request), canonical, target);
    // Any mode other than the three above is refused.
    throw_project_settings_error("unsupported request.hardware_mode");
}

}  // namespace

json compose_project_settings_parsed(json project, json request, const json& canonical, const json& target) {
    return compose_documents(std::move(project), std::move(request), canonical, target);
}

}  // namespace zorvik
