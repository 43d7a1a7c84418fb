#include "targets/targets.hpp"

#include <algorithm>
#include <exception>

#include "common/input_readers.hpp"
#include "common/project_settings_error.hpp"
#include "common/value_readers.hpp"
#include "prusa3/prusa3.hpp"
#include "source_materials/source_materials.hpp"
#include "targets/material_matching.hpp"

namespace zorvik {

json resolve_prusa3_materials(const json& request, const json& target, Prusa3CatalogReading& catalog,
                              SlotRecords slot_records) {
    // The options read the configurations as the catalog gives them, before the material check
    // takes the selected one over; the check's failures still come first.
    json options;
    std::exception_ptr options_failure;
    try {
        options = list_prusa3_material_options(request, target, catalog);
    } catch (...) {
        options_failure = std::current_exception();
    }
    validate_prusa3_material_selection(request, target, catalog);
    if (options_failure) std::rethrow_exception(options_failure);
    // Palette types meet the presets as the native presets type them: a TPU slot takes a FLEX preset.
    json source_materials = require_array_field(request, "source_materials", "material selection");
    for (json& slot : source_materials) {
        if (!slot.is_object()) continue;
        if (const auto type = slot.find("material_type"); type != slot.end() && type->is_string()) {
            *type = prusa3_material_type(*type, target);
        }
    }
    const json& plates = options.at("build_plates");
    const json default_uid = plates.at(0).at("build_plate_uid").get<std::string>();
    const json selected =
        request.contains("build_plate_uid") ? json(request.at("build_plate_uid").get<std::string>()) : default_uid;
    const bool offered = std::any_of(plates.begin(), plates.end(),
                                     [&](const json& plate) { return plate.at("build_plate_uid") == selected; });
    if (!offered) throw_project_settings_error("build_plate_uid is not offered by this native configuration");
    const json binding = {{"build_plate_uid", selected}, {"project_value", selected}};
    // The options are read on only for their default preset names.
    json filament_options = std::move(options.at("filament_profiles"));
    for (json& option : filament_options) {
        option["vendor"] = "";
        option["machine_compatible"] = option.at("available");
        option["supported_build_plate_uids"] = json::array({selected});
    }
    // Each palette slot is named the preset the composition writes into it, through the request's
    // own way of naming: names given once or per native slot, else a name for each entry naming
    // none.
    const json composed = list_prusa3_checked_presets(catalog, source_materials.size());
    json named_request;
    const json* resolved_request = &request;
    if (request.contains("native_filament_profile_names")) {
        named_request = request;
        json& names = named_request["native_filament_profile_names"] = json::array();
        for (const json& preset : composed) names.push_back(preset.at("name"));
        resolved_request = &named_request;
    }
    if (!request.contains("material_uid") && !request.contains("material_uids")) {
        for (std::size_t slot = 0; slot < source_materials.size(); ++slot) {
            json& entry = source_materials.at(slot);
            const json& preset = composed.at(slot);
            if (!resolved_request->contains("native_filament_profile_names") &&
                !entry.contains("native_filament_profile_name")) {
                entry["native_filament_profile_name"] = preset.at("name");
            }
            // An untyped entry whose name reads as another material keeps the preset the
            // composition gives it, which reads no type from names.
            const json& name = value_or_null(entry, "name");
            if (!value_or_null(entry, "material_type").is_null() || !name.is_string()) continue;
            const std::string named_type = trim_upper(source_material_type(entry));
            if (!named_type.empty() &&
                !profile_matches_basic_type(named_type, preset.at("material_type").get<std::string>(),
                                            preset.at("name").get<std::string>(), name.get<std::string>())) {
                entry["material_type"] = preset.at("material_type");
            }
        }
    }
    return resolve_native_materials(*resolved_request, options, target, source_materials, binding, filament_options,
                                    plates, slot_records);
}

}  // namespace zorvik
