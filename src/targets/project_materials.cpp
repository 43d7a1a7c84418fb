#include "targets/targets.hpp"

#include <algorithm>
#include <exception>

#include "common/input_readers.hpp"
#include "common/project_settings_error.hpp"
#include "prusa3/prusa3.hpp"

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
    // Names given once or per native slot are named per palette slot; the request is copied only then.
    json expanded_request;
    const json* resolved_request = &request;
    if (const auto names = request.find("native_filament_profile_names");
        names != request.end() && names->is_array() && !names->empty() && names->size() != source_materials.size()) {
        json expanded = json::array();
        for (std::size_t slot = 0; slot < source_materials.size(); ++slot) {
            expanded.push_back(names->at(names->size() == 1 ? 0 : slot));
        }
        expanded_request = request;
        expanded_request["native_filament_profile_names"] = std::move(expanded);
        resolved_request = &expanded_request;
    }
    return resolve_native_materials(*resolved_request, options, target, source_materials, binding, filament_options,
                                    plates, slot_records);
}

}  // namespace zorvik
