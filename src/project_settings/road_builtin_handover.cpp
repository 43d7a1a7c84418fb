/*
 * Turns the built-in road's machine and process config plus its material selection into the final
 * composed project. The material snapshot is laid over the config, then the native hardware keys
 * are checked against the machine preset. Identity keys are stamped and preset metadata keys
 * dropped, and the core request is prepared before compose_project_settings_parsed runs. The
 * variant check and the process and material provenance are then attached to the result.
 * builtin_core_request forces the three preservation modes that the built-in road allows.
 */
#include "common/input_readers.hpp"
#include "common/request_fields.hpp"
#include "source_materials/source_materials.hpp"
#include "project_settings/core.hpp"
#include "project_settings/road_builtin_source.hpp"
#include "templates/templates.hpp"

namespace zorvik {
namespace {

json text_array(const std::vector<std::string>& texts) {
    json array = json::array();
    for (const std::string& text : texts) array.push_back(text);
    return array;
}

// Runs after the snapshot overlay, so the road stops here if a filament preset or compatibility
// project moved printer_model or nozzle_diameter away from the machine preset's value, or if the
// machine preset lacks either key.
void check_native_hardware(const json& project, const ProfileLayers& machine_layers) {
    for (const char* key : {"printer_model", "nozzle_diameter"}) {
        const json* machine = find_profile_setting(machine_layers, key);
        const auto composed = project.find(key);
        if (machine == nullptr || composed == project.end() || *machine != *composed) {
            throw_project_settings_error(std::string("selected process/material source conflicts with native "
                                                     "hardware at '") + key + "'");
        }
    }
}

void stamp_identity(json& project, const BuiltinBaseProject& base, const std::vector<std::string>& names) {
    project["name"] = "project_settings";
    project["from"] = "project";
    // The version comes from the compatibility project when it records one, otherwise from the
    // target contract's saved format version; with neither, whatever version the config already
    // holds stays.
    if (base.compatibility_settings && base.compatibility_settings->contains("version")) {
        project["version"] = base.compatibility_settings->at("version");
    } else if (const auto contract = base.target.find("target_contract");
               contract != base.target.end() && contract->contains("saved_project_format_version")) {
        project["version"] = contract->at("saved_project_format_version");
    }
    project["printer_settings_id"] = base.source.at("source_machine_profile_name");
    project["print_settings_id"] = base.process_profile_name;
    project["filament_settings_id"] = text_array(names);
    project["default_print_profile"] = base.process_profile_name;
    project["default_filament_profile"] = text_array(names);
    project["print_compatible_printers"] = json::array({base.source.at("source_machine_profile_name")});
    // These preset-level keys are erased after the identity keys are written, so none of them
    // reaches the composed project.
    for (const char* key :
         {"type", "instantiation", "inherits", "include", "setting_id", "compatible_printers", "compatible_prints"}) {
        project.erase(key);
    }
}

}  // namespace

// Built-in sources support one road only: the native hardware, the selected presets as they are.
json builtin_core_request(json copy) {
    // For slicers that need precise outer wall off, the off value is added to process_settings
    // only when neither the request's top level nor its process_settings names the key, so an
    // explicit choice in either place wins.
    if (turns_off_precise_outer_wall(copy.value("slicer_id", std::string()))) {
        json settings = copy.value("process_settings", json::object());
        if (!settings.is_object()) throw_project_settings_error("request.process_settings must be an object");
        if (!copy.contains(precise_outer_wall_key) && !settings.contains(precise_outer_wall_key)) {
            settings[precise_outer_wall_key] = precise_outer_wall_off;
        }
        copy["process_settings"] = std::move(settings);
    }
    // These keys only steer the native-source selection done before composition and are not passed
    // on in the core request.
    for (const char* key :
         {"project_source", "native_print_profile_name", "native_filament_profile_names", "material_uid",
          "material_uids"}) {
        copy.erase(key);
    }
    // Each mode may be omitted, in which case it is set, but a differing explicit value is refused
    // rather than overridden.
    if (copy.contains("hardware_mode") && copy.at("hardware_mode") != "preserve_source") {
        throw_project_settings_error("built-in native sources require hardware_mode='preserve_source'");
    }
    copy["hardware_mode"] = "preserve_source";
    if (copy.contains("material_mode") && copy.at("material_mode") != "preserve_template") {
        throw_project_settings_error("built-in native sources require material_mode='preserve_template'");
    }
    copy["material_mode"] = "preserve_template";
    if (copy.contains("preserve_source_material_settings") && copy.at("preserve_source_material_settings") != true) {
        throw_project_settings_error("built-in native sources preserve the explicitly selected native material settings");
    }
    copy["preserve_source_material_settings"] = true;
    return copy;
}

json hand_over_builtin_project(const BuiltinBaseProject& base, json config, BuiltinMaterialSelection selection) {
    // A recorded default fills a gap; it never replaces the machine's or process's own value.
    lay_members_in_order(config, selection.snapshot, [&](const std::string& key, bool present) {
        return !present || !selection.defaults_only_keys.contains(key);
    });
    // The compatibility project's own slot numbering stays with its own identities.
    if (selection.retained && base.compatibility_settings->contains("filament_self_index")) {
        config["filament_self_index"] = base.compatibility_settings->at("filament_self_index");
    }
    check_native_hardware(config, base.machine_layers);
    stamp_identity(config, base, selection.selected_names);
    wrap_filament_flush_blocks(config);
    json core_request;
    if (base.core_request != nullptr) {
        // Worked out before the palette was read; the palette passes through unchanged.
        core_request = std::move(*base.core_request);
        core_request["source_materials"] = base.request.at("source_materials");
    } else {
        core_request = builtin_core_request(base.request);
    }
    json result =
        compose_project_settings_parsed(std::move(config), std::move(core_request), base.canonical, base.target);
    // Retained identities come from the compatibility project itself, so there are no preset
    // variants to check; for the native path this check also writes filament_self_index on a
    // variant-aware target.
    if (!selection.retained) check_variant_projection(result, selection.selected_names, selection.variants);
    if (base.compatibility_used) result["process_source"] = *base.compatibility_source;
    // A retained selection reports the compatibility provenance with the slot identities replaced;
    // a native selection reports only the chosen preset names and the request's slicer and
    // version.
    if (selection.retained) {
        json material_source = *base.compatibility_source;
        material_source["filament_settings_id"] = text_array(selection.selected_names);
        result["material_source"] = std::move(material_source);
    } else {
        result["material_source"] = {{"filament_settings_id", text_array(selection.selected_names)},
                                     {"source_application_version", base.request.at("application_version")},
                                     {"source_slicer_id", base.request.at("slicer_id")}};
    }
    return result;
}

}  // namespace zorvik
