/*
 * Resolves each output slot's material to a target-native preset and writes those presets into a
 * project. resolve_native_material_bindings builds one record per slot, each pointing into the
 * target's material_bindings and target_parameter_sets and holding the checked managed keys, so
 * the target must outlive the records. apply_native_material_parameters refuses unmanaged filament
 * G-code and plugin overrides. It concatenates each managed key's values across the slots and
 * rewrites the six identity arrays. classify_snapshot_difference_entries then prunes each slot
 * entry of the snapshot difference list down to keys that stay meaningful once the native presets
 * have been written.
 */
#include "project_settings/step_native_presets.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "common/value_text.hpp"
#include "project_settings/snapshot_format.hpp"

namespace zorvik {
namespace {

// Filament G-code and plugin settings run on the printer, so a source override of them is
// never carried onto another slicer's preset.
bool names_machine_code(std::string_view key) {
    // Both substrings are searched in the to_lower_moved copy of the key, so
    // "filament_start_gcode" and any key containing "plugin_config" match.
    const std::string lower = to_lower_moved(std::string(key));
    return lower.find("gcode") != std::string::npos || lower.find("plugin_config") != std::string::npos;
}

// Builds an enabled BindingFilter (first member true) that asks find_target_binding for the given
// key to hold the given value.
BindingFilter filter(std::string_view key, const std::string& value) { return {true, std::string(key), value}; }

// material_uids takes precedence and must have exactly slot_count entries. Otherwise the single
// material_uid is repeated for every slot; for example, slot_count 3 with material_uid "m" gives
// "m", "m", "m".
std::vector<std::string> slot_materials(const json& request, std::uint64_t slot_count) {
    if (const auto found = request.find("material_uids"); found != request.end()) {
        std::vector<std::string> materials = read_string_array(*found, "request.material_uids", false);
        if (materials.size() != slot_count) {
            throw_project_settings_error("request.material_uids must match the final logical slot count " +
                                               std::to_string(slot_count));
        }
        return materials;
    }
    return std::vector<std::string>(slot_count, require_text(request, "material_uid", "native request"));
}

// The values are read as texts, with empty texts allowed. per_slot needs exactly one value and
// per_slot_group needs at least one. Any other cardinality text is refused.
void check_target_parameter(const std::string& key, const json& parameter) {
    const std::string context = "target parameter " + key;
    const std::string cardinality = require_text(parameter, "cardinality", context);
    const std::size_t values = read_string_array(require_member(parameter, "values", context), context + ".values", true).size();
    const bool valid = (cardinality == "per_slot" && values == 1) || (cardinality == "per_slot_group" && values > 0);
    if (!valid) throw_project_settings_error("target parameter cardinality has invalid values: " + key);
}

// Chains binding to profile to parameter set. The binding must use target_native_preset, and the
// profile it names must agree with it on material_uid and native_profile_id. The profile may not
// carry its own parameter body, because the body lives only in the shared set named by
// target_parameter_set_key.
const json& resolve_parameter_set(const json& target, const json& binding, const std::string& material) {
    if (require_text(binding, "write_policy", "material") != "target_native_preset") {
        throw_project_settings_error("material write_policy is not target_native_preset");
    }
    const std::string profile_key = require_text(binding, "material_profile_key", "material binding");
    const json& profile = find_target_binding(target, "material_profiles", "material_profile_key", profile_key, {}, {}, true);
    if (require_text(profile, "material_uid", "material profile") != material ||
        require_text(binding, "native_profile_id", "material binding") !=
            require_text(profile, "native_profile_id", "material profile")) {
        throw_project_settings_error("material profile identity disagrees with its binding");
    }
    if (profile.contains("target_parameters") || profile.contains("managed_parameter_keys")) {
        throw_project_settings_error("material profile duplicates a shared target parameter body");
    }
    const std::string set_key = require_text(profile, "target_parameter_set_key", "material profile");
    return find_target_binding(target, "target_parameter_sets", "target_parameter_set_key", set_key, {}, {}, true);
}

// Duplicates show up as a size mismatch: ["a","a"] gives a set of one against a list of two. Every
// target_parameters key must be declared managed and hold an object. A managed key may still lack
// a parameter; apply_native_material_parameters handles that case.
KeySet checked_managed_keys(const json& parameter_set) {
    const std::vector<std::string> listed =
        get_string_array_field(parameter_set, "managed_parameter_keys", "material parameter set");
    KeySet managed(listed.begin(), listed.end());
    if (listed.empty() || managed.size() != listed.size()) {
        throw_project_settings_error("material parameter set managed keys must be non-empty unique text");
    }
    const json& parameters = require_member(parameter_set, "target_parameters", "material parameter set");
    if (!parameters.is_object() || parameters.empty()) {
        throw_project_settings_error("material parameter set target_parameters must be a non-empty object");
    }
    for (const auto& [key, parameter] : parameters.items()) {
        if (!managed.contains(key) || !parameter.is_object()) {
            throw_project_settings_error("material parameter set key is not declared as managed: " + key);
        }
        check_target_parameter(key, parameter);
    }
    return managed;
}

// Returns a pointer into the record's parameter set, or nullptr when the key has no parameter
// there. target_parameters is known to exist because checked_managed_keys required it.
const json* find_parameter(const NativeMaterialBinding& record, const std::string& key) {
    const json& parameters = record.parameter_set->at("target_parameters");
    const auto found = parameters.find(key);
    return found == parameters.end() ? nullptr : &*found;
}

// How many extruder variants the slot's preset names, one when it names none.
std::size_t native_variant_count(const NativeMaterialBinding& record) {
    const json* variants = find_parameter(record, "filament_extruder_variant");
    // The variant count is the length of that parameter's values, so a values array of two names
    // gives 2.
    return variants == nullptr ? 1 : variants->at("values").size();
}

// The six per-slot identity keys the native presets rewrite whole.
const KeySet& native_identity_keys() {
    static const KeySet keys{"filament_settings_id",         "filament_ids",       "filament_type",
                             "filament_vendor", "filament_compatible_printers", "filament_self_index"};
    return keys;
}

}  // namespace

// The requested identity fields are read once, and the slot label joins them with the material and
// slot index for error messages. Each lookup below relies on the previous one: the parameter set
// is found through the binding, and the managed keys come from the parameter set.
std::vector<NativeMaterialBinding> resolve_native_material_bindings(const json& request, const json& canonical,
                                                                    const json& target, std::uint64_t slot_count) {
    const std::vector<std::string> materials = slot_materials(request, slot_count);
    const std::string slicer = require_text(request, "slicer_id", "request");
    const std::string version = require_text(request, "application_version", "request");
    const std::string machine = require_text(request, "machine_uid", "request");
    const std::string nozzle = require_text(request, "nozzle_uid", "request");
    std::vector<NativeMaterialBinding> records;
    records.reserve(materials.size());
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const std::string& material = materials[i];
        NativeMaterialBinding record;
        record.slot_label = slicer + " " + version + " " + machine + " " + nozzle + " " + material + " slot " +
                            std::to_string(i);
        // This only requires the material to exist in the canonical data; the found entry is not
        // used.
        find_target_binding(canonical, "materials", "material_uid", material, {}, {}, true);
        // The binding must match the slot's material and also the request's machine_uid and
        // nozzle_uid.
        record.material_binding = &find_target_binding(target, "material_bindings", "material_uid", material,
                                                       filter("machine_uid", machine), filter("nozzle_uid", nozzle),
                                                       true);
        record.parameter_set = &resolve_parameter_set(target, *record.material_binding, material);
        record.managed_keys = checked_managed_keys(*record.parameter_set);
        records.push_back(std::move(record));
    }
    return records;
}

// An empty binding list also gives true.
bool writes_one_variant_per_slot(const std::vector<NativeMaterialBinding>& bindings) {
    return std::all_of(bindings.begin(), bindings.end(),
                       [](const NativeMaterialBinding& record) { return native_variant_count(record) == 1; });
}

void apply_native_material_parameters(json& project, const std::vector<NativeMaterialBinding>& bindings,
                                      const json& machine_binding) {
    // The union of every slot's managed keys decides which source filament keys may stay in the
    // project.
    KeySet managed;
    for (const NativeMaterialBinding& record : bindings) managed.insert(record.managed_keys.begin(), record.managed_keys.end());
    // Any project key beginning with filament_ that names G-code or a plugin setting, and that no
    // slot manages, stops the whole write.
    for (const auto& [key, value] : project.items()) {
        if (key.starts_with("filament_") && names_machine_code(key) && !managed.contains(key)) {
            throw_project_settings_error("native material source override is non-portable: " + quote_excerpt(key));
        }
    }
    // Each managed key's values are concatenated in slot order. For example, slot 0 with ["a"] and
    // slot 1 with ["b","c"] gives ["a","b","c"]. filament_self_index is skipped because it is
    // rebuilt below from the variant counts.
    for (const std::string& key : managed) {
        if (key == "filament_self_index") continue;
        json values = json::array();
        const NativeMaterialBinding* lacking = nullptr;
        bool contributed = false;
        for (const NativeMaterialBinding& record : bindings) {
            const json* parameter = find_parameter(record, key);
            if (parameter == nullptr) {
                if (lacking == nullptr) lacking = &record;
                continue;
            }
            contributed = true;
            for (const json& value : parameter->at("values")) values.push_back(value);
        }
        // When no slot has a parameter for the key, the project's own value is removed rather than
        // left stale.
        if (!contributed) {
            project.erase(key);
            continue;
        }
        // When only some slots have the parameter, the first slot lacking it is named in the
        // error, because the array would otherwise be misaligned.
        if (lacking != nullptr) {
            throw_project_settings_error("native material " + lacking->slot_label +
                                               " has no evidenced target parameter '" + key + "'");
        }
        project[key] = std::move(values);
    }
    // Each slot contributes one entry to each identity array, and every slot's compatible printer
    // is the machine binding's source_profile_name.
    const std::string printer = require_text(machine_binding, "source_profile_name", "machine");
    json settings_ids = json::array(), filament_ids = json::array(), types = json::array(), vendors = json::array();
    json printers = json::array(), self_index = json::array();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const NativeMaterialBinding& record = bindings[i];
        const json& binding = *record.material_binding;
        settings_ids.push_back(require_text(binding, "native_profile_id", record.slot_label));
        filament_ids.push_back(require_text(binding, "native_filament_id", record.slot_label));
        types.push_back(require_text(binding, "native_material_type", record.slot_label));
        vendors.push_back(require_text(binding, "native_vendor", record.slot_label));
        printers.push_back(printer);
        const std::size_t copies = native_variant_count(record);
        // Slot numbers are one-based and repeated once per variant. For example, slot 0 with two
        // variants and slot 1 with one variant gives ["1","1","2"].
        for (std::size_t v = 0; v < copies; ++v) self_index.push_back(std::to_string(i + 1));
    }
    project["filament_settings_id"] = std::move(settings_ids);
    project["filament_ids"] = std::move(filament_ids);
    project["filament_type"] = std::move(types);
    project["filament_vendor"] = std::move(vendors);
    project["filament_compatible_printers"] = std::move(printers);
    project["filament_self_index"] = std::move(self_index);
}

// Only the slot_count entries starting at layout.offset are rewritten; the other entries are
// stored back as laid out. A slot beyond bindings.size() has no managed set, so only the identity
// keys are dropped from its entry.
void classify_snapshot_difference_entries(json& project, const json& package_dialect, std::uint64_t slot_count,
                                          const std::vector<NativeMaterialBinding>& bindings, const json& request) {
    const DifferenceListLayout layout = read_difference_list_layout(require_filament_snapshot(package_dialect));
    const std::uint64_t length = difference_list_length(layout, slot_count);
    std::vector<std::string> entries =
        lay_out_difference_entries(read_project_difference_list(project, layout.key), length);
    for (std::uint64_t i = 0; i < slot_count; ++i) {
        std::string& entry = entries[layout.offset + i];
        const KeySet* managed = i < bindings.size() ? &bindings[i].managed_keys : nullptr;
        std::vector<std::string_view> kept;
        KeySet seen;
        for (const std::string_view key : untrimmed_keys(entry)) {
            // Keys the native preset writes itself (its managed keys and the six identity keys)
            // are dropped silently.
            if ((managed != nullptr && managed->contains(key)) || native_identity_keys().contains(key)) continue;
            if (names_machine_code(key)) {
                throw_project_settings_error("native material snapshot contains non-portable source override '" +
                                                   quote_excerpt(key) + "'");
            }
            // A colour key counts as classified when the request supplies it, even if the project
            // does not hold it yet.
            const bool request_colour = (key == "filament_colour" || key == "filament_multi_colour") &&
                                        request.contains(key);
            if (!project.contains(key) && !request_colour) {
                throw_project_settings_error("native material snapshot contains unclassified source override '" +
                                                   quote_excerpt(key) + "'");
            }
            // The first occurrence of a key keeps its position and later repeats are dropped. For
            // example, "filament_type;filament_colour;filament_colour" becomes "filament_colour"
            // when filament_colour is in the project.
            if (seen.emplace(key).second) kept.push_back(key);
        }
        // Rejoined with single ";" separators, so the empty pieces and repeats of the source entry
        // do not come back.
        std::string rewritten;
        for (const std::string_view key : kept) {
            if (!rewritten.empty()) rewritten += ';';
            rewritten += key;
        }
        entry = std::move(rewritten);
    }
    project[layout.key] = std::move(entries);
}

}  // namespace zorvik
