/*
 * Picks the filament presets for the built-in road's palette and builds the material snapshot that
 * is later laid over the project config. select_builtin_materials resolves the palette against the
 * native preset options and may retry against the compatibility project's own filament identities.
 * It then either takes those identities as they are, or flattens each named native preset once and
 * composes them into one snapshot with saved identity keys. A failed composition becomes a
 * not-ready resolution with an issue rather than an error. After the project is composed,
 * check_variant_projection matches the per-variant arrays against the variants recorded during
 * composition.
 */
#include "project_settings/road_builtin_materials.hpp"

#include <map>
#include <string_view>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "common/project_settings_error.hpp"
#include "project_settings/road_builtin_filament_snapshot.hpp"
#include "targets/targets.hpp"

namespace zorvik {
namespace {

// Builds a minimal one-slot profile from column index of the project's per-slot arrays: the
// filament type, plus each build plate's temperature array when it has exactly one entry per slot.
// Example: a binding whose sidecar_value is "cool_plate" reads "cool_plate_temp", and with 4 slots
// only a 4-entry array contributes its entry at index.
json synthesised_retained_profile(const json& settings, std::size_t index, std::size_t slots, const json& target) {
    json profile = {{"filament_type", json::array({settings.at("filament_type").at(index)})}};
    for (const json& binding : target.at("build_plate_bindings")) {
        const std::string key = binding.at("sidecar_value").get<std::string>() + "_temp";
        const auto temperatures = settings.find(key);
        if (temperatures != settings.end() && temperatures->is_array() && temperatures->size() == slots) {
            profile[key] = json::array({temperatures->at(index)});
        }
    }
    return profile;
}

// The filament options that a compatibility project's own settings offer, one per distinct name.
json retained_source_materials(const json& compatibility_settings, const json& target, const json& build_plates) {
    const json& identities = require_array_field(compatibility_settings, "filament_settings_id", "retained source");
    const json& types = require_array_field(compatibility_settings, "filament_type", "retained source");
    if (identities.size() != types.size()) throw_project_settings_error("retained material identities and types differ");
    json options = json::array();
    std::set<std::string, std::less<>> seen;
    for (std::size_t index = 0; index < identities.size(); ++index) {
        const std::string name = identities.at(index).get<std::string>();
        // Only the first slot of a repeated name yields an option, so that slot's type and
        // temperatures speak for every slot with the same name.
        if (!seen.insert(name).second) continue;
        NativeProfile retained{synthesised_retained_profile(compatibility_settings, index, identities.size(), target),
                               nullptr};
        const ProfileLayers profile{&retained};
        json plates = json::array();
        for (const json& binding : target.at("build_plate_bindings")) {
            // A plate is listed when the machine has a matching build plate entry and the
            // synthesised profile supports that binding.
            if (any_entry_matches_build_plate_uid(build_plates, binding) &&
                profile_supports_plate_binding(profile, binding)) {
                plates.push_back(binding.at("build_plate_uid"));
            }
        }
        options.push_back({{"available", true},
                           {"machine_compatible", true},
                           {"material_type", profile_filament_type(profile, name)},
                           {"name", name},
                           {"supported_build_plate_uids", std::move(plates)},
                           {"vendor", ""}});
    }
    return options;
}

// Tries the compatibility project's own identities when the native presets do not resolve (or
// when the request leaves the recorded materials in place).
void try_retained_materials(const BuiltinMaterialInputs& inputs, const json& build_plates, SlotRecords slot_records,
                            BuiltinMaterialSelection& selection) {
    const json& settings = *inputs.compatibility_settings;
    const json& identities = require_array_field(settings, "filament_settings_id", "retained material source");
    const json& types = require_array_field(settings, "filament_type", "retained material source");
    // Retained identities are slot for slot, so both arrays must be exactly as long as the
    // palette.
    if (identities.size() != inputs.source_materials.size() || types.size() != inputs.source_materials.size()) {
        throw_project_settings_error("retained material source slots differ from the selected palette");
    }
    json source = inputs.source;
    // The copied source names the compatibility identities as its defaults and is resolved with
    // the retained options in place of the native ones.
    source["default_filament_profile_names"] = identities;
    const json options = retained_source_materials(settings, inputs.target, build_plates);
    json second = resolve_native_materials(inputs.request, source, inputs.target, inputs.source_materials,
                                           inputs.build_plate_binding, options, build_plates, slot_records);
    // When retention was requested, the second resolution is taken even if not ready; as a
    // fallback it replaces the first only when ready, so a failed fallback keeps the native
    // resolution and its issues.
    if (selection.retained || second.at("ready").get<bool>()) {
        selection.resolution = std::move(second);
        selection.retained = true;
    }
}

// The identity keys a save of the target holds beside its presets' settings, in the shape the
// slicer saves them: each slot's preset filament_id (when every preset has one), an empty parent for the process, each slot and
// the machine (system presets have no user parent), a one-text array repeated once per slot, or a
// text written once.
void add_saved_identity(json& snapshot, const std::vector<json*>& profiles, const json& target) {
    const json& filament_snapshot = target.at("package_dialect").at("filament_snapshot");
    const auto keys = filament_snapshot.find("saved_identity_keys");
    if (keys == filament_snapshot.end()) return;
    if (!keys->is_object()) throw_project_settings_error("filament snapshot saved_identity_keys must be an object");
    for (const auto& [key, form] : keys->items()) {
        json value;
        if (form == "preset_filament_id") {
            value = json::array();
            for (const json* profile : profiles) {
                const auto id = profile->find("filament_id");
                // The loop stops at the first preset whose filament_id is missing, not text or
                // empty, which leaves value shorter than profiles.
                if (id == profile->end() || !id->is_string() || id->get_ref<const std::string&>().empty()) break;
                value.push_back(*id);
            }
            // An id is never invented: without one for every slot the key stays out.
            if (value.size() != profiles.size()) continue;
        } else if (form == "empty_slot_parents") {
            // Two more than the slot count, for the process and the machine beside each slot; 3
            // slots give 5 empty texts.
            value = json::array_t(profiles.size() + 2, json(""));
        } else if (form.is_array() && form.size() == 1 && form.front().is_string()) {
            value = repeated_slot_text(key, form.front(), profiles.size());
        } else if (form.is_string()) {
            value = form;
        } else {
            throw_project_settings_error("filament snapshot saved identity key '" + key + "' has an unknown form");
        }
        // A key the composed snapshot already holds is overwritten by its saved identity value.
        snapshot[key] = std::move(value);
    }
}

void select_native_profiles(const BuiltinMaterialInputs& inputs, BuiltinMaterialSelection& selection) {
    const json& options = require_array_field(inputs.source, "filament_profile_options", "native source");
    const json& materials = selection.resolution.at("materials");
    std::vector<json*> profiles;
    profiles.reserve(materials.size());
    selection.selected_names.reserve(materials.size());
    // Slots often repeat a preset: each name is looked up and flattened once, and the snapshot
    // takes the flat settings over.
    std::map<std::string, json, std::less<>> flat_by_name;
    for (const json& material : materials) {
        const std::string& name = material.at("selected_profile_name").get_ref<const std::string&>();
        auto profile = flat_by_name.find(name);
        if (profile == flat_by_name.end()) {
            const json& option = find_native_profile_option(options, name, "native material source");
            const std::string& path = require_text_field(option, "path", "native material source");
            // Map nodes do not move on later inserts, so the pointers pushed into profiles stay
            // valid while the snapshot is composed.
            profile = flat_by_name.emplace(name, flatten_native_profile(inputs.catalog, path)).first;
        }
        // Names and profile pointers are pushed per slot, so both vectors have one entry per
        // material even when a preset repeats.
        selection.selected_names.push_back(name);
        profiles.push_back(&profile->second);
    }
    try {
        selection.snapshot = compose_filament_snapshot(profiles, selection.selected_names, inputs.target,
                                                       selection.variants, &selection.defaults_only_keys);
        add_saved_identity(selection.snapshot, profiles, inputs.target);
    } catch (const ProjectSettingsError& error) {
        selection.snapshot = json::object();
        selection.variants = {};
        selection.defaults_only_keys.clear();
        selection.resolution["ready"] = false;
        selection.resolution.at("issues").push_back(make_material_issue(
            "native_material_settings_incompatible", std::nullopt, "", "",
            inputs.build_plate_binding.at("build_plate_uid"),
            std::string("Selected native filament profiles cannot be combined: ") + error.what() +
                ". Select profiles with compatible shared settings or provide an exported native project "
                "configuration for these materials."));
    }
}

}  // namespace

BuiltinMaterialSelection select_builtin_materials(const BuiltinMaterialInputs& inputs, SlotRecords slot_records) {
    BuiltinMaterialSelection selection;
    selection.retained = inputs.retained;
    // The machine's build plates are read once and passed on to the retained retry.
    const json build_plates = list_machine_build_plates(inputs.canonical, inputs.target,
                                                        inputs.request.at("machine_uid").get<std::string>());
    const json options = list_filament_profile_options(inputs.source, inputs.target, build_plates,
                                                       inputs.build_plate_binding, inputs.catalog,
                                                       inputs.machine_profile_name);
    selection.resolution = resolve_native_materials(inputs.request, inputs.source, inputs.target,
                                                    inputs.source_materials, inputs.build_plate_binding, options,
                                                    build_plates, slot_records);
    const bool ready = selection.resolution.at("ready").get<bool>();
    // Retained identities are tried when the request asked for them, or as a fallback when a
    // compatibility project supplies the process and the native presets did not resolve.
    if (inputs.compatibility_settings && (selection.retained || (inputs.compatibility_used && !ready))) {
        try_retained_materials(inputs, build_plates, slot_records, selection);
    }
    // A not-ready resolution returns with no names, empty variants and an empty snapshot.
    if (!selection.resolution.at("ready").get<bool>()) return selection;
    // Retained selections take every slot's identity in order, repeats included, and compose no
    // snapshot or variants.
    if (selection.retained) {
        const json& identities = inputs.compatibility_settings->at("filament_settings_id");
        selection.selected_names.reserve(identities.size());
        for (const json& identity : identities) selection.selected_names.push_back(identity.get<std::string>());
        return selection;
    }
    select_native_profiles(inputs, selection);
    return selection;
}

void check_variant_projection(json& result, const std::vector<std::string>& selected_names,
                              const SlotVariants& slot_variants) {
    // An empty of_slot means no variants were recorded, as for a target that is not variant-aware,
    // so nothing is checked and filament_self_index is left as composed.
    if (slot_variants.of_slot.empty()) return;
    const auto composed = result.find("project_settings_json");
    if (slot_variants.of_slot.size() != selected_names.size() || composed == result.end() || !composed->is_object()) {
        throw_project_settings_error("native material variant mapping does not match the composed project");
    }
    std::map<std::string_view, const std::vector<std::string>*, std::less<>> by_name;
    // Each name maps to its slot's variant list; the same preset appearing in two slots must have
    // recorded equal lists.
    for (std::size_t slot = 0; slot < selected_names.size(); ++slot) {
        const std::vector<std::string>& listed = slot_variants.lists[slot_variants.of_slot[slot]];
        const auto [entry, added] = by_name.try_emplace(selected_names[slot], &listed);
        if (!added && *entry->second != listed) {
            throw_project_settings_error("native material profile '" + selected_names[slot] +
                                         "' has inconsistent variant groups");
        }
    }
    json& project = *composed;
    const auto identities = project.find("filament_settings_id");
    const auto variants = project.find("filament_extruder_variant");
    if (identities == project.end() || variants == project.end() || !identities->is_array() ||
        !variants->is_array()) {
        throw_project_settings_error("native variant-aware project has no final material identities or variant list");
    }
    // The variants expected, slot by slot, are compared where they lie.
    const json::array_t& composed_variants = variants->get_ref<const json::array_t&>();
    std::size_t compared = 0;
    bool projected = true;
    json self_index = json::array();
    // Slots are walked in the composed project's identity order, and each identity's variants must
    // come next in the flat filament_extruder_variant array. Example: identities [A, B], with A
    // listing ["x", "y"] and B listing ["x"], expect ["x", "y", "x"] and give filament_self_index
    // ["1", "1", "2"].
    for (std::size_t slot = 0; slot < identities->size(); ++slot) {
        const json& identity = (*identities)[slot];
        if (!identity.is_string()) {
            throw_project_settings_error("native variant-aware project has a non-text material identity");
        }
        const auto found = by_name.find(identity.get_ref<const std::string&>());
        if (found == by_name.end()) {
            throw_project_settings_error("native variant-aware project has no selected profile map for '" +
                                         identity.get<std::string>() + "'");
        }
        const std::string number = std::to_string(slot + 1);
        for (const std::string& variant : *found->second) {
            // projected latches false on the first mismatch, but compared keeps counting so the
            // total-length check below still applies.
            projected = projected && compared < composed_variants.size() && composed_variants[compared].is_string() &&
                        composed_variants[compared].get_ref<const std::string&>() == variant;
            ++compared;
            self_index.push_back(number);
        }
    }
    // A mismatch fails, and so does a composed list longer or shorter than the expected variants;
    // on success the composed filament_self_index is replaced.
    if (!projected || compared != composed_variants.size()) {
        throw_project_settings_error("native material variant fields were not projected in the same order as their "
                                     "identities");
    }
    project["filament_self_index"] = std::move(self_index);
}

const json& find_native_profile_option(const json& options, const std::string& name, const std::string& context) {
    const json* match = nullptr;
    // Every option is scanned, not just up to the first match, so a duplicate name is refused
    // instead of one being picked; entries that are not objects are skipped.
    for (const json& option : options) {
        if (!option.is_object() || option.value("name", std::string()) != name) continue;
        if (match) throw_project_settings_error(context + " has duplicate native profile name '" + quote_excerpt(name) + "'");
        match = &option;
    }
    if (!match) throw_project_settings_error(context + " has no exact native profile named '" + quote_excerpt(name) + "'");
    const auto path = match->find("path");
    // A named option without a text path counts as unavailable and reports its unavailable_reason
    // when it gives one.
    if (path == match->end() || !path->is_string()) {
        throw_project_settings_error(context + " native profile '" + quote_excerpt(name) + "' is unavailable: " +
                                     match->value("unavailable_reason", std::string("source preset is unavailable")));
    }
    return *match;
}

}  // namespace zorvik
