/*
 * Answers an options request for one slicer, version, machine and nozzle. It checks the request's
 * text fields and loads the target document without the members it never reads. PrusaSlicer 3
 * targets go to their own lister. Every other target has its one native source found in a catalog
 * and its canonical machine binding checked. The catalog then gives the build plates, the print
 * profile options and the filament profile options, which are put together with the source's
 * defaults into one answer. Both public entry points run the same work inside
 * translate_data_failures.
 */
#include <array>
#include <string_view>
#include <utility>

#include "common/input_readers.hpp"
#include "prusa3/prusa3.hpp"
#include "targets/data_files.hpp"
#include "targets/entry_predicates.hpp"
#include "targets/targets.hpp"

namespace fs = std::filesystem;

namespace zorvik {
namespace {

// The options read the target's contracts and hardware and material bindings, none of its
// package layout or its native material presets.
constexpr std::array<std::string_view, 3> unread_target_members = {"package_dialect", "material_profiles",
                                                                   "target_parameter_sets"};

// Zero matches and several matches are refused alike. The returned reference lives in the catalog,
// so the caller's catalog must outlive its use.
const json& exactly_one_source(NativeSourceCatalog& catalog, const std::string& slicer_id, const std::string& version,
                               const std::string& machine_uid, const std::string& nozzle_uid) {
    const auto sources = find_native_sources(catalog, slicer_id, version, machine_uid, nozzle_uid);
    if (sources.size() != 1) throw_project_settings_error("no unique native source for requested machine/nozzle");
    return sources.front().get();
}

// One option per entry of the source's print_profile_options: name, available, and the
// resolved layer_height or the unavailable_reason.
json list_print_profile_options(const json& native_source, NativeSourceCatalog& catalog) {
    json options = json::array();
    for (const json& entry : require_array_field(native_source, "print_profile_options", "native source")) {
        // An entry counts as available exactly when it names a profile path.
        json option = {{"name", entry.at("name")}, {"available", entry.contains("path")}};
        if (entry.contains("path")) {
            const std::string path = require_text_field(entry, "path", "native process");
            // Only one setting is read, so the profile is resolved as layers and not flattened.
            // The walk, chain-depth check and member budget still run, so a cyclic, too deep or
            // oversized chain fails here. A chain with no layer_height leaves that member out of
            // the option.
            const ProfileLayers profile = resolve_native_profile_layers(catalog, path);
            if (const json* height = find_profile_setting(profile, "layer_height")) option["layer_height"] = *height;
        } else {
            // The entry's own reason is used when it gives one, else the fixed text.
            option["unavailable_reason"] =
                entry.value("unavailable_reason", std::string("native profile file is unavailable"));
        }
        options.push_back(std::move(option));
    }
    return options;
}

json list_options(const json& request, const fs::path& data_root) {
    if (!request.is_object()) throw_project_settings_error("options request must be a JSON object");
    const std::string slicer_id = require_text_field(request, "slicer_id", "options request");
    const std::string version = require_text_field(request, "application_version", "options request");
    const std::string machine_uid = require_text_field(request, "machine_uid", "options request");
    const std::string nozzle_uid = require_text_field(request, "nozzle_uid", "options request");
    const json target = load_packaged_target_document(slicer_id, version, data_root, unread_target_members);
    const fs::path native_root = data_root / "native_project_sources";
    // This branch returns before the canonical data or the native index is read.
    if (is_prusa3_target(target)) {
        Prusa3CatalogReading catalog{native_root, std::nullopt};
        return list_prusa3_project_options(request, target, catalog);
    }

    const json canonical = read_json_object_file(
        resolve_native_source_path(data_root, "translations/canonical.json"), "canonical data");
    NativeSourceCatalog catalog = make_native_source_catalog(native_root);
    const json& source = exactly_one_source(catalog, slicer_id, version, machine_uid, nozzle_uid);
    const std::string machine_profile_name =
        require_text_field(source, "source_machine_profile_name", "native source");
    check_canonical_machine_binding(canonical, target, slicer_id, version, machine_uid, nozzle_uid,
                                    machine_profile_name);
    json build_plates = list_machine_build_plates(canonical, target, machine_uid);

    // Null stands for "no plate selected" and is passed on as such to the filament options.
    json selected_binding = nullptr;
    if (request.contains("build_plate_uid")) {
        const std::string uid = require_text_field(request, "build_plate_uid", "options request");
        // The uid must name one of the plates this machine supports before any binding is built.
        // The binding is then resolved against an empty project, so it comes from the request's
        // build_plate_uid.
        if (!any_entry_has_build_plate_uid(build_plates, uid)) {
            throw_project_settings_error("build_plate_uid is not supported by the requested target/machine");
        }
        selected_binding = resolve_build_plate_binding(json::object(), request, target);
    }
    // Both lists read profiles through the same catalog, so profiles already read and the member
    // budget carry over from the print profiles to the filament profiles.
    json print_profiles = list_print_profile_options(source, catalog);
    json filament_profiles =
        list_filament_profile_options(source, target, build_plates, selected_binding, catalog, machine_profile_name);

    json result = {{"application_version", version},
                   {"availability", source.at("availability")},
                   {"build_plates", std::move(build_plates)},
                   {"default_filament_profile_names", source.value("default_filament_profile_names", json::array())},
                   {"default_print_profile_name", source.value("default_print_profile_name", std::string())},
                   {"filament_profiles", std::move(filament_profiles)},
                   {"machine_uid", machine_uid},
                   {"nozzle_uid", nozzle_uid},
                   {"print_profiles", std::move(print_profiles)},
                   {"process_settings_contract", target.at("process_settings_contract")},
                   {"schema_version", 1},
                   {"slicer_id", slicer_id},
                   {"source_machine_profile_name", machine_profile_name}};
    // compatibility_source appears only for sources with compatibility_project. Each of its three
    // members must be present, since at() throws on a missing one.
    if (source.contains("compatibility_project")) {
        const json& project = source.at("compatibility_project");
        result["compatibility_source"] = {{"source_application_version", project.at("source_application_version")},
                                          {"source_profile_name", project.at("source_profile_name")},
                                          {"source_slicer_id", project.at("source_slicer_id")}};
    }
    return result;
}

}  // namespace

// The text form parses the request first and answers with the compact dump of the same document.
std::string list_project_options(std::string_view request_json, const fs::path& data_root) {
    return translate_data_failures("native options", "native options",
                                   [&] { return list_options(parse_json(request_json), data_root).dump(); });
}

json list_project_options_document(const json& request, const fs::path& data_root) {
    return translate_data_failures("native options", "native options", [&] { return list_options(request, data_root); });
}

}  // namespace zorvik
