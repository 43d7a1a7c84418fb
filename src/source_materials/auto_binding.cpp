/*
 * Decides whether a source-material request can be rewritten to use the target's own machine and
 * material presets, and builds that rewritten request. derive_target_binding_request finds the
 * machine binding for the project's printer model and nozzle diameter, lists the materials, binds
 * each to a target material binding, gathers the parameter keys those presets manage, and checks
 * that a change of slot count leaves no per-slot array the target cannot rewrite. Any step that
 * cannot be met returns null, leaving the request to the road that keeps the source; otherwise a
 * copy of the request is returned with hardware, material, slot-mode and colour fields set.
 */
#include "source_materials/auto_binding.hpp"

#include <string>

#include "common/request_fields.hpp"
#include "common/setting_keys.hpp"
#include "common/value_text.hpp"
#include "slots/slots.hpp"
#include "source_materials/material_identity.hpp"
#include "source_materials/material_match.hpp"
#include "source_materials/source_composition.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

// Missing members read as a function-local static null, so the returned reference stays valid
// after the call.
const json& member_or_null(const json& object, std::string_view key) {
    static const json null_value;
    const auto member = object.find(key);
    return member == object.end() ? null_value : *member;
}

// The first binding whose printer_model and nozzle_diameter equal the project's as JSON values
// wins; a project lacking either compares as null, and a binding lacking either makes at() throw.
const json* select_machine_binding(const json& project, const json& target) {
    const json& printer_model = member_or_null(project, "printer_model");
    const json& nozzle_diameter = member_or_null(project, "nozzle_diameter");
    for (const json& binding : target.at("machine_bindings")) {
        if (binding.at("printer_model") == printer_model && binding.at("nozzle_diameter") == nozzle_diameter) {
            return &binding;
        }
    }
    return nullptr;
}

// The material list: the palette, and in a preserving layout the project's further slots by
// their own material type. Null when such a slot has no material type to go by.
json material_list(const json& project, const json& palette, bool compact) {
    json materials = palette;
    const std::uint64_t slots = project_slot_count(project);
    // Compact mode, or a palette at least as long as the project's slot count, uses the palette
    // alone. Example: palette of 2, 4 slots, filament_type [PLA, PETG, ABS, PLA] gives the palette
    // plus {ABS, ""} and {PLA, ""}.
    if (compact || slots <= palette.size()) return materials;
    const json& types = member_or_null(project, "filament_type");
    for (std::uint64_t i = palette.size(); i < slots; ++i) {
        // One missing or non-string type among the extra slots voids the whole list.
        if (!types.is_array() || i >= types.size() || !types[i].is_string()) return json();
        materials.push_back({{"material_type", types[i]}, {"name", ""}});
    }
    return materials;
}

std::string material_tag(const std::string& upper_type) {
    if (upper_type == "PLA" || upper_type == "PLA BASIC") return "material:pla";
    if (upper_type == "PETG" || upper_type == "PETG BASIC") return "material:petg";
    return {};
}

const json* select_material_binding(const json& entry, const json& machine, const json& target) {
    std::string type = source_material_type(entry);
    // A material without a type is bound as PLA Basic, which takes the material:pla tag.
    if (type.empty()) type = "PLA Basic";
    const std::string upper = upper_ascii(type);
    const std::string tag = material_tag(upper);
    const json& machine_uid = machine.at("machine_uid");
    const json& nozzle_uid = machine.at("nozzle_uid");
    for (const json& binding : target.at("material_bindings")) {
        if (member_or_null(binding, "machine_uid") != machine_uid || member_or_null(binding, "nozzle_uid") != nozzle_uid) {
            continue;
        }
        // Only bindings for the chosen machine and nozzle count; the first that matches the type's
        // tag, or whose native_profile_id equals the type after upper_ascii on both, is taken.
        // Only the PLA and PETG spellings above have tags.
        if (!tag.empty() && binding.value("material_uid", std::string()) == tag) return &binding;
        if (upper_ascii(binding.value("native_profile_id", std::string())) == upper) return &binding;
    }
    return nullptr;
}

// Whether every non-empty per-slot array of the project is one the target rewrites for a new
// slot count.
bool slot_arrays_rewritable(const json& project, const json& target, KeySet allowed) {
    // allowed arrives by value holding the presets' managed keys; keys of array rules not marked
    // merged_only and six fixed filament keys are added to it.
    for (const json& rule : target.at("package_dialect").at("filament_snapshot").at("array_rules")) {
        if (rule.value("merged_only", false)) continue;
        for (const json& key : rule.at("keys")) allowed.insert(key.get<std::string>());
    }
    for (const char* key : {"filament_settings_id", "filament_type", "filament_ids", "filament_vendor",
                            "filament_compatible_printers", "filament_self_index"}) {
        allowed.insert(key);
    }
    for (auto member = project.begin(); member != project.end(); ++member) {
        // Only non-empty arrays are checked, and only flush volume keys and material setting keys
        // count as per-slot; any such key outside allowed blocks the rewrite.
        if (!member->is_array() || member->empty()) continue;
        const std::string& key = member.key();
        const bool per_slot =
            key == "flush_volumes_matrix" || key == "flush_volumes_vector" || is_material_setting_key(key);
        if (per_slot && !allowed.contains(key)) return false;
    }
    return true;
}

json palette_colours(const json& palette, const json& project, const json& request, std::uint64_t width,
                     bool compact) {
    json colours = json::array();
    for (std::uint64_t i = 0; i < palette.size(); ++i) colours.push_back(palette_colour(palette[i], i));
    // Colours are padded to the material count only in preserve mode when the project has no
    // filament_colour; padding comes from source_slot_colours, an empty object when absent.
    if (!compact && !project.contains("filament_colour")) {
        const json slot_colours = request.value("source_slot_colours", json::object());
        while (colours.size() < width) colours.push_back(default_slot_colour(slot_colours, colours.size()));
    }
    return colours;
}

}  // namespace

json derive_target_binding_request(const json& project, const json& request, const json& target) {
    // Requests that keep source material settings or merge sources are never rewritten.
    if (request.value("preserve_source_material_settings", false) || request.contains("merge_sources")) return nullptr;
    const json* machine = select_machine_binding(project, target);
    if (machine == nullptr) return nullptr;
    const json& palette = request.at("source_materials");
    const std::string slicer = target.at("target_contract").at("slicer_id").get<std::string>();
    // A palette the composition refuses is refused there, on the road that keeps the source.
    if (!palette.is_array() || palette.size() > max_slot_count) return nullptr;
    const bool compact = resolve_compact_slot_mode(project, request, target, palette.size());

    const json materials = material_list(project, palette, compact);
    if (materials.is_null()) return nullptr;
    KeySet managed_keys;
    json material_uids = json::array();
    // managed_keys accumulates over all materials, so the slot-array check sees the union of every
    // bound preset's keys.
    for (const json& entry : materials) {
        const json* binding = select_material_binding(entry, *machine, target);
        if (binding == nullptr || !collect_native_managed_keys(*binding, target, managed_keys)) return nullptr;
        material_uids.push_back(binding->at("material_uid"));
    }
    // The slot-array check applies only when compact mode changes the slot count, e.g. 3 project
    // slots packed into a palette of 2.
    if (compact && project_slot_count(project) != palette.size() &&
        !slot_arrays_rewritable(project, target, std::move(managed_keys))) {
        return nullptr;
    }

    // The request is refused alike whichever road composes it.
    check_named_source_slots(project, request);
    // derived starts as a full copy of the request, so every field not set below passes through
    // unchanged.
    json derived = request;
    derived["hardware_mode"] = "target_binding";
    derived["machine_uid"] = machine->at("machine_uid");
    derived["nozzle_uid"] = machine->at("nozzle_uid");
    derived["material_mode"] = "target_native_preset";
    derived["material_uids"] = std::move(material_uids);
    derived["filament_slot_mode"] = compact ? "compact" : "preserve";
    if (compact) derived["default_filament_source_slot"] = default_source_slot(project);
    derived["enable_prime_tower"] = "1";
    // The same colour list feeds filament_colour and filament_multi_colour; its width is the
    // material count.
    json colours = palette_colours(palette, project, request, materials.size(), compact);
    derived["filament_colour"] = colours;
    derived["filament_multi_colour"] = std::move(colours);
    // The precise outer wall setting is forced off for the slicers turns_off_precise_outer_wall
    // names, unless the request's process overrides already set that key.
    if (turns_off_precise_outer_wall(slicer) &&
        !collect_process_overrides(request, target).contains(precise_outer_wall_key)) {
        derived[precise_outer_wall_key] = precise_outer_wall_off;
    }
    return derived;
}

bool collect_native_managed_keys(const json& material_binding, const json& target, KeySet& keys) {
    // Only bindings with the target_native_preset write policy and a material_profile_key qualify.
    if (material_binding.value("write_policy", std::string()) != "target_native_preset" ||
        !material_binding.contains("material_profile_key")) {
        return false;
    }
    if (!target.contains("material_profiles") || !target.contains("target_parameter_sets")) return false;
    const json& profile_key = material_binding.at("material_profile_key");
    for (const json& profile : target.at("material_profiles")) {
        if (member_or_null(profile, "material_profile_key") != profile_key ||
            !profile.contains("target_parameter_set_key")) {
            continue;
        }
        const json& set_key = profile.at("target_parameter_set_key");
        // Profiles with the same key and a set key are searched in order; a parameter set with
        // that key but empty managed or target parameter lists is skipped, and the search moves on
        // to later sets and profiles.
        for (const json& parameter_set : target.at("target_parameter_sets")) {
            if (parameter_set.value("target_parameter_set_key", json()) != set_key) continue;
            const json& managed = member_or_null(parameter_set, "managed_parameter_keys");
            const json& parameters = member_or_null(parameter_set, "target_parameters");
            if (managed.empty() || parameters.empty()) continue;
            // Keys are inserted only on success, into the caller's set, which may already hold
            // keys from earlier calls.
            for (const json& key : managed) keys.insert(key.get<std::string>());
            return true;
        }
    }
    return false;
}

}  // namespace zorvik
