#include <filesystem>

#include <algorithm>

#include "common/input_readers.hpp"
#include "common/project_settings_error.hpp"
#include "project_settings/road_builtin_source.hpp"
#include "prusa3/native_project.hpp"
#include "prusa3/project_options.hpp"
#include "prusa3/source_materials.hpp"
#include "targets/data_files.hpp"
#include "targets/material_resolution.hpp"
#include "targets/packaged_targets.hpp"
#include "targets/project_materials.hpp"
#include "targets/targets.hpp"

namespace fs = std::filesystem;

namespace zorvik {

json resolve_prusa3_materials(const json& request, const json& target, Prusa3CatalogReading& catalog) {
    json req = request;
    validate_prusa3_material_selection(req, target, catalog);
    const json options = list_prusa3_project_options(req, target, catalog);
    // Palette types meet the presets as the native presets type them: a TPU slot takes a FLEX preset.
    json source_materials = require_array_field(req, "source_materials", "material selection");
    for (json& slot : source_materials) {
        if (!slot.is_object()) continue;
        if (const auto type = slot.find("material_type"); type != slot.end() && type->is_string()) {
            *type = prusa3_material_type(*type, target);
        }
    }
    const json& plates = options.at("build_plates");
    const json default_uid = plates.at(0).at("build_plate_uid").get<std::string>();
    const json selected = req.contains("build_plate_uid") ? json(req.at("build_plate_uid").get<std::string>()) : default_uid;
    const bool offered = std::any_of(plates.begin(), plates.end(),
                                     [&](const json& plate) { return plate.at("build_plate_uid") == selected; });
    if (!offered) throw_project_settings_error("build_plate_uid is not offered by this native configuration");
    const json binding = {{"build_plate_uid", selected}, {"project_value", selected}};
    json filament_options = options.at("filament_profiles");
    for (json& option : filament_options) {
        option["vendor"] = "";
        option["machine_compatible"] = option.at("available");
        option["supported_build_plate_uids"] = json::array({selected});
    }
    if (const auto names = req.find("native_filament_profile_names");
        names != req.end() && names->is_array() && !names->empty() && names->size() != source_materials.size()) {
        json expanded = json::array();
        for (std::size_t slot = 0; slot < source_materials.size(); ++slot) {
            expanded.push_back(names->at(names->size() == 1 ? 0 : slot));
        }
        req["native_filament_profile_names"] = std::move(expanded);
    }
    return resolve_native_materials(req, options, target, source_materials, binding, filament_options, plates);
}

namespace {

// The resolution of the request: the built-in composition in its resolve-only mode.
json resolve_materials(const json& request, const fs::path& data_root) {
    const std::string version = require_text_field(request, "application_version", "material selection");
    const std::string slicer_id = require_text_field(request, "slicer_id", "material selection");
    const json target = load_packaged_target_document(slicer_id, version, data_root);
    const fs::path native_root = data_root / "native_project_sources";
    if (is_prusa3_target(target)) {
        Prusa3CatalogReading catalog{native_root, std::nullopt};
        return resolve_prusa3_materials(request, target, catalog);
    }
    const json canonical = read_json_object_file(
        resolve_native_source_path(data_root, "translations/canonical.json"), "canonical data");
    return compose_builtin_native_source(request, canonical, target, native_root, true);
}

}  // namespace

std::string resolve_project_materials(std::string_view request_json, const fs::path& data_root) {
    return translate_data_failures("material selection", "native material selection",
                                   [&] { return dump_compact(resolve_materials(parse_json(request_json), data_root)); });
}

json resolve_project_materials_document(const json& request, const fs::path& data_root) {
    return translate_data_failures("material selection", "native material selection",
                                   [&] { return resolve_materials(request, data_root); });
}

}  // namespace zorvik
