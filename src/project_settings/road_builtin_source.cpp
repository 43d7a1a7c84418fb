/*
 * Runs the built-in road for requests whose project_source is zorvik_native. It finds the single
 * native source for the requested slicer, version, machine and nozzle, and picks the process
 * preset. It builds the config from the machine preset together with either the process preset or
 * a recorded compatibility project. The config then decides the build plate binding, and the
 * palette is resolved into filament presets. The result goes to the handover, or only the
 * resolution is returned when resolve_only is set. One native source catalog made here serves
 * every lookup and cached load of the call.
 */
#include "project_settings/road_builtin_source.hpp"

#include <optional>

#include "common/input_readers.hpp"
#include "common/message_excerpt.hpp"
#include "common/project_settings_error.hpp"
#include "common/setting_keys.hpp"
#include "source_materials/source_materials.hpp"
#include "targets/targets.hpp"

namespace zorvik {
namespace {

std::string text_or_empty(const json& object, const char* key) { return object.value(key, std::string()); }

const json& single_native_source(NativeSourceCatalog& catalog, const std::string& slicer_id,
                                 const std::string& version, const std::string& machine_uid,
                                 const std::string& nozzle_uid) {
    // Zero matches and several matches are refused alike, so a source is used only when it is
    // unambiguous.
    const auto sources = find_native_sources(catalog, slicer_id, version, machine_uid, nozzle_uid);
    if (sources.size() != 1) {
        throw_project_settings_error("no unique built-in native source for " + quote_excerpt(slicer_id) + " " +
                                     quote_excerpt(version) + " " + quote_excerpt(machine_uid) + " " +
                                     quote_excerpt(nozzle_uid));
    }
    return sources.front().get();
}

struct CompatibilityProject {
    json source;    // the recorded provenance
    json settings;  // the project settings after the palette is laid over them
};

CompatibilityProject read_compatibility_project(const json& request, const json& source, const json& target,
                                                NativeSourceCatalog& catalog, const std::string& process_name) {
    const json& entry = source.at("compatibility_project");
    // The compatibility project is tied to one process preset, so it can serve only a request
    // whose process is that preset.
    if (require_text_field(entry, "source_profile_name", "compatibility source") != process_name) {
        throw_project_settings_error("requested process does not match the recorded compatibility source");
    }
    const json& file = load_native_profile_cached(catalog, require_text_field(entry, "path", "compatibility source"));
    CompatibilityProject project{file.at("source"), json()};
    // The source index entry and the loaded file must agree on slicer, application version and
    // profile name, and the file's hardware must be the requested machine and nozzle.
    for (const char* key : {"source_slicer_id", "source_application_version", "source_profile_name"}) {
        if (entry.at(key) != project.source.at(key)) {
            throw_project_settings_error("compatibility provenance differs from source index");
        }
    }
    if (project.source.at("machine_uid") != request.at("machine_uid") ||
        project.source.at("nozzle_uid") != request.at("nozzle_uid")) {
        throw_project_settings_error("compatibility source hardware identity differs from selected native source");
    }
    // The request's palette is laid over the recorded project settings in compact slot mode,
    // keeping the source material settings.
    const json palette = {{"filament_slot_mode", "compact"},
                          {"preserve_source_material_settings", true},
                          {"source_materials", request.at("source_materials")}};
    project.settings = compose_source_materials(file.at("project_settings"), palette, target);
    return project;
}

ProfileLayers resolve_process_profile(const json& source, NativeSourceCatalog& catalog, const std::string& name) {
    const json& options = require_array_field(source, "print_profile_options", "native source");
    const json& option = find_native_profile_option(options, name, "native process source");
    return resolve_native_profile_layers(catalog, require_text_field(option, "path", "native process source"));
}

void check_native_project_defaults(const json& target) {
    const auto defaults = target.find("native_project_defaults");
    if (defaults == target.end()) return;
    if (!defaults->is_object()) throw_project_settings_error("target-version native project defaults must be an object");
    // Only the shape of curr_bed_type is checked here; its value is applied later, and only when
    // the composed config lacks one.
    if (const auto bed = defaults->find("curr_bed_type"); bed != defaults->end()) {
        if (!bed->is_string() || bed->get_ref<const std::string&>().empty()) {
            throw_project_settings_error("target-version native project default curr_bed_type must be non-empty text");
        }
    }
}

std::string select_native_process_profile_name(const json& request, const json& source) {
    // Choice order: the request's explicit name, which must be non-empty text, then the source's
    // default process when it is non-empty text, then the compatibility project's process. A
    // default that is empty or not text is skipped, not refused.
    if (const auto named = request.find("native_print_profile_name"); named != request.end()) {
        if (!named->is_string() || named->get_ref<const std::string&>().empty()) {
            throw_project_settings_error("native_print_profile_name must be non-empty text");
        }
        return named->get<std::string>();
    }
    if (const auto fallback = source.find("default_print_profile_name");
        fallback != source.end() && fallback->is_string() && !fallback->get_ref<const std::string&>().empty()) {
        return fallback->get<std::string>();
    }
    if (!source.contains("compatibility_project")) {
        throw_project_settings_error("built-in source has no unique native default process; select exact "
                                     "native_print_profile_name from print_profile_options");
    }
    return require_text_field(source.at("compatibility_project"), "source_profile_name", "compatibility source");
}

// Profile metadata stays out of the config; the machine's `version` alone is kept.
bool is_config_setting(std::string_view key) { return !is_profile_metadata_key(key); }
bool is_machine_config_setting(std::string_view key) { return !is_profile_metadata_key(key) || key == "version"; }

// The config the presets make, each key from the first that holds it: the compatibility project
// under the machine, or the machine under the process. Read from the presets' layers, so no
// preset is flattened whole.
json compose_preset_config(const ProfileLayers& machine, const ProfileLayers* process, const json* compatibility) {
    json config = json::object();
    json::object_t& settings = config.get_ref<json::object_t&>();
    // The process goes first so its values win; the machine then adds only keys the process did
    // not set.
    if (process != nullptr) add_missing_profile_settings(*process, settings, is_config_setting);
    add_missing_profile_settings(machine, settings, is_machine_config_setting);
    if (compatibility != nullptr) {
        // The compatibility project only fills keys the machine preset left unset, and never its
        // metadata keys. Example: if both the machine preset and the compatibility project hold a
        // key, the machine's value stays.
        lay_members_in_order(config, *compatibility,
                             [](const std::string& key, bool present) { return !present && is_config_setting(key); });
    }
    return config;
}

}  // namespace

json compose_builtin_native_source(const json& request, const json& canonical, const json& target,
                                   const std::filesystem::path& native_sources_root, bool resolve_only,
                                   json* core_request) {
    if (request.value("project_source", std::string()) != "zorvik_native") {
        throw_project_settings_error("a missing project_json requires project_source='zorvik_native'");
    }
    const std::string slicer_id = require_text_field(request, "slicer_id", "request");
    const std::string version = require_text_field(request, "application_version", "request");
    const std::string machine_uid = require_text_field(request, "machine_uid", "request");
    const std::string nozzle_uid = require_text_field(request, "nozzle_uid", "request");
    const auto contract = target.find("target_contract");
    // The target data is pinned to one slicer and version, so a request for any other pair is
    // refused before any source is read.
    if (contract == target.end() || text_or_empty(*contract, "slicer_id") != slicer_id ||
        text_or_empty(*contract, "application_version") != version) {
        throw_project_settings_error("request slicer/version does not match the pinned target data");
    }

    NativeSourceCatalog catalog = make_native_source_catalog(native_sources_root);
    const json& source = single_native_source(catalog, slicer_id, version, machine_uid, nozzle_uid);
    const std::string machine_name = require_text_field(source, "source_machine_profile_name", "built-in native source");
    check_canonical_machine_binding(canonical, target, slicer_id, version, machine_uid, nozzle_uid, machine_name);
    const json& availability = source.at("availability");
    // Only machine availability is required here. Process and material availability only decide
    // below whether the compatibility project is used and whether its filament identities are
    // retained.
    if (text_or_empty(availability, "machine") != "available") {
        throw_project_settings_error("built-in native machine source is unavailable for " + machine_name + ": " +
                                     availability.value("reason", std::string("exact native machine source missing")));
    }
    const json& palette = require_array_field(request, "source_materials", "built-in request");
    if (palette.empty()) throw_project_settings_error("source_materials must contain at least one selected material");
    const bool explicit_material = any_entry_has_native_filament_profile_name(palette);
    const std::string process_name = select_native_process_profile_name(request, source);
    // compatibility_used needs an available process and a recorded compatibility project, which
    // then replaces the process preset. retained also needs available material and no material
    // picked by the palette or by native_filament_profile_names, material_uid or material_uids in
    // the request.
    const bool compatibility_used =
        text_or_empty(availability, "process") == "available" && source.contains("compatibility_project");
    const bool retained = compatibility_used && text_or_empty(availability, "material") == "available" &&
                          !explicit_material && !request.contains("native_filament_profile_names") &&
                          !request.contains("material_uid") && !request.contains("material_uids");

    std::optional<CompatibilityProject> compatibility;
    ProfileLayers process_layers;
    if (compatibility_used) {
        compatibility = read_compatibility_project(request, source, target, catalog, process_name);
    } else {
        process_layers = resolve_process_profile(source, catalog, process_name);
    }
    const ProfileLayers machine_layers =
        resolve_native_profile_layers(catalog, require_text_field(source, "machine_profile_path", "native source"));

    // Exactly one of the process layers and the compatibility settings is passed, matching the
    // branch above.
    json config = compose_preset_config(machine_layers, compatibility ? nullptr : &process_layers,
                                        compatibility ? &compatibility->settings : nullptr);
    // The defaults are checked before their bed type is used for the plate binding and the materials.
    check_native_project_defaults(target);
    // A bed type from the presets or the compatibility project wins over the target default.
    if (!config.contains("curr_bed_type")) {
        if (const auto defaults = target.find("native_project_defaults");
            defaults != target.end() && defaults->is_object() && defaults->contains("curr_bed_type")) {
            config["curr_bed_type"] = defaults->at("curr_bed_type");
        }
    }
    const json binding = resolve_build_plate_binding(config, request, target);

    const BuiltinMaterialInputs material_inputs{request, palette, canonical, target, source, machine_name, catalog,
                                                binding, compatibility_used, retained,
                                                compatibility ? &compatibility->settings : nullptr};
    BuiltinMaterialSelection selection =
        select_builtin_materials(material_inputs, resolve_only ? SlotRecords::full : SlotRecords::names_only);
    if (resolve_only) return std::move(selection.resolution);
    if (!selection.resolution.at("ready").get<bool>()) {
        // A refusal carries the whole resolution: the same selection again, each slot's record whole.
        selection = select_builtin_materials(material_inputs, SlotRecords::full);
        const std::string message = selection.resolution.at("issues").at(0).at("message").get<std::string>();
        throw_project_settings_error(message, dump_compact(selection.resolution));
    }
    // The handover gets the compatibility source and settings only when a compatibility project
    // was read, and null pointers otherwise.
    return hand_over_builtin_project({request, canonical, target, source, process_name, machine_layers,
                                      compatibility_used, compatibility ? &compatibility->source : nullptr,
                                      compatibility ? &compatibility->settings : nullptr, core_request},
                                     std::move(config), std::move(selection));
}

}  // namespace zorvik
