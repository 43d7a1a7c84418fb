/*
 * Lists the options a PrusaSlicer 3 request may choose from in the bundled catalog. The request is
 * first checked against the target's contract. The material source is then selected from the
 * shared reading, and its catalog listing is extended with the slicer identity and one build plate
 * from the resolved config's sheet. It also gets the source's default print profile and the
 * request's filament profiles. The project variant also copies both settings contracts of the
 * target.
 */
#include "prusa3/prusa3.hpp"

#include <string>
#include <utility>

#include "common/builtin_targets.hpp"
#include "prusa3/catalog.hpp"
#include "prusa3/material_source.hpp"
#include "prusa3/request_contract.hpp"

namespace zorvik {
namespace {

json build_plates(const json& container) {
    // The sheet is read from the resolved configuration's preset.hw_config, so each source offers
    // exactly one plate.
    const json& sheet = container.at("preset").at("hw_config").at("sheet");
    // Sheet type "X" gives the uid "prusa-sheet:X" and the project value "X".
    json plate = {{"build_plate_uid", "prusa-sheet:" + sheet.at("type").get<std::string>()},
                  {"display_name", sheet.at("name")},
                  {"project_value", sheet.at("type")}};
    json plates = json::array();
    plates.push_back(std::move(plate));
    return plates;
}

json list_options(const json& request, const json& target, Prusa3CatalogReading& reading, bool with_contracts) {
    // The request is checked before any source is selected or resolved.
    check_request_matches_target_contract(request, target);
    const json& source = select_prusa3_material_source(reading, request, target);
    json options = list_prusa3_catalog_source(source);
    options["slicer_id"] = "PrusaSlicer";
    options["application_version"] = prusa3_application_version;
    options["build_plates"] = build_plates(resolve_prusa3_source_config(reading, source));
    json print_profile = {{"available", true}, {"name", source.at("default_print_profile_name")}};
    options["print_profiles"] = json::array();
    options["print_profiles"].push_back(std::move(print_profile));
    options["filament_profiles"] = list_prusa3_filament_profiles(reading, request);
    // Both contracts are looked up with at() even when not copied, so a target missing either
    // fails for both listings.
    const json& process_contract = target.at("process_settings_contract");
    const json& material_contract = target.at("material_settings_contract");
    if (with_contracts) {
        options["process_settings_contract"] = process_contract;
        options["material_settings_contract"] = material_contract;
    }
    return options;
}

}  // namespace

json list_prusa3_project_options(const json& request, const json& target, Prusa3CatalogReading& reading) {
    return list_options(request, target, reading, true);
}

json list_prusa3_material_options(const json& request, const json& target, Prusa3CatalogReading& reading) {
    return list_options(request, target, reading, false);
}

}  // namespace zorvik
