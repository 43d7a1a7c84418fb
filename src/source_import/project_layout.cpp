/*
 * Builds one layout object for wipe tower placement from the project settings and the target data.
 * The slicer_id from target_contract selects the key prefix and several defaults. The target's
 * package_dialect.wipe_tower_placement can rename the keys that are read and can enable extra
 * options. The project is taken by value because fill_wipe_tower_native_defaults writes defaults
 * into it before any setting is read. read_project_layout normalises and flattens prusa3 projects
 * before calling in.
 */
#include "source_import/project_layout.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "common/value_readers.hpp"
#include "common/value_text.hpp"
#include "prusa3/prusa3.hpp"
#include "source_import/point_lists.hpp"
#include "source_import/source_import.hpp"
#include "source_import/source_inputs.hpp"
#include "wipe_tower/wipe_tower.hpp"

namespace zorvik {
namespace {

const json& placement_dialect(const json& target) {
    // A static empty object stands in when there is no dialect or no placement entry, so the later
    // .value() and .find() calls return their defaults.
    static const json empty = json::object();
    const auto dialect = target.find("package_dialect");
    if (dialect == target.end() || !dialect->is_object()) return empty;
    const auto placement = dialect->find("wipe_tower_placement");
    return placement == dialect->end() ? empty : *placement;
}

json tower_wall_types(const json& target) {
    json names = json::array();
    const auto dialect = target.find("package_dialect");
    if (dialect == target.end() || !dialect->is_object()) return names;
    const auto tower = dialect->find("wipe_tower");
    if (tower == dialect->end() || !tower->is_object()) return names;
    const auto wall_type = tower->find("wall_type");
    if (wall_type == tower->end()) return names;
    // Collects the member keys of wall_type.values in the JSON object's iteration order.
    for (const auto& member : require_object_member(*wall_type, "values", "wipe tower wall_type").items()) {
        names.push_back(member.key());
    }
    return names;
}

std::string lower_text(const json& value) { return to_lower_moved(json_value_text(value)); }

bool uses_rib_wall(const json& project, const json& placement, const std::string& slicer_id,
                   const std::string& tower_prefix) {
    // Order of checks: first, a wall_type_key in the placement compares that project value with
    // wall_type_rib_value, lowercased, default "rib". Next, the three slicer ids listed check
    // wipe_tower_wall_type. Any other slicer falls back to the <prefix>_rib_wall flag, accepting
    // "1" or "true".
    const std::string wall_type_key = placement.value("wall_type_key", std::string());
    if (!wall_type_key.empty()) {
        const std::string rib_value = to_lower_moved(placement.value("wall_type_rib_value", std::string("rib")));
        return lower_text(value_or_null(project, wall_type_key)) == rib_value;
    }
    if (slicer_id == "OrcaSlicer" || slicer_id == "ElegooSlicer" || slicer_id == "SnapmakerOrca") {
        return lower_text(value_or_null(project, "wipe_tower_wall_type")) == "rib";
    }
    const std::string flag = lower_text(value_or_null(project, tower_prefix + "_rib_wall"));
    return flag == "1" || flag == "true";
}

double purge_volume(const json& project, const std::string& slicer_id) {
    const double filament_prime = max_numeric_value(value_or_null(project, "filament_prime_volume"), 0);
    // For that slicer id, a positive filament_prime_volume is raised to at least 45: 30 gives 45
    // and 60 gives 60. Otherwise the order is prime_volume, then filament_prime_volume, then
    // flush_volumes_vector, and finally 45.
    if (slicer_id == "BambuStudio" && filament_prime > 0) return filament_prime < 45 ? 45 : filament_prime;
    const double prime = optional_number_or(value_or_null(project, "prime_volume"), -1);
    if (prime > 0) return prime;
    if (filament_prime > 0) return filament_prime;
    const double flush = max_numeric_value(value_or_null(project, "flush_volumes_vector"), 0);
    return flush > 0 ? flush : 45;
}

// A value computed from finite inputs can still overflow, and the JSON writer would turn it into null.
double computed_finite(double value, const char* name) {
    if (!std::isfinite(value)) throw_source_material_slots_error(std::string("computed ") + name + " is not a finite number");
    return value;
}

double filament_change_volume(const json& project) {
    const double length = max_numeric_value(value_or_null(project, "filament_change_length"), 0);
    double diameter = max_numeric_value(value_or_null(project, "filament_diameter"), 1.75);
    if (diameter <= 0) diameter = 1.75;
    // This is the cylinder volume pi·L·d²/4. With length 10 and diameter 1.75, it is
    // pi·10·3.0625/4 ≈ 24.05. A diameter of zero or below falls back to 1.75.
    return computed_finite(std::acos(-1.0) * length * diameter * diameter * 0.25, "filament change volume");
}

double model_brim(const json& project) {
    // The brim type is trimmed and lowercased first, so " NONE " also turns the brim off. Any
    // other type uses brim_width when it is positive.
    const std::string type = to_lower_moved(trim_spaces(json_value_text(value_or_null(project, "brim_type"))));
    if (type == "no_brim" || type == "none" || type == "0") return 0;
    const double width = optional_number_or(value_or_null(project, "brim_width"), 0);
    return width > 0 ? width : 0;
}

double infill_spacing_ratio(const json& project, const json& placement) {
    const std::string key = placement.value("depth_spacing_key", std::string("prime_tower_infill_gap"));
    const json& stored = value_or_null(project, key);
    const json& value = stored.is_array() && !stored.empty() ? stored.front() : stored;
    // Only the first element of an array value is read. The placement can rename the key, whose
    // default is prime_tower_infill_gap.
    std::string text = trim_spaces(json_value_text(value));
    const bool percentage = !text.empty() && text.back() == '%';
    if (percentage) text.pop_back();
    double ratio = optional_number_or(json(std::move(text)), 1);
    // A percentage, or any number above 10, is treated as a percent: "15%" gives 0.15 and "20"
    // gives 0.2, while "2" stays 2. A missing value gives 1. Results at or below 0.01 become 0.01.
    if (percentage || ratio > 10) ratio /= 100;
    return ratio > 0.01 ? ratio : 0.01;
}

json extruder_printable_areas(const json& project) {
    json areas = json::array();
    const json& value = value_or_null(project, "extruder_printable_area");
    if (!value.is_array()) return areas;
    for (const json& element : value) {
        const PointList points = parse_point_list_text(element);
        // Outlines with fewer than three points cannot enclose an area, so they are left out.
        if (points.size() >= 3) areas.push_back(point_list_to_json(points));
    }
    return areas;
}

json optional_number_json(const json& value) {
    const auto number = json_optional_number(value);
    return number ? json(*number) : json(nullptr);
}

json polygons_json(const std::vector<PointList>& polygons) {
    json list = json::array();
    for (const PointList& polygon : polygons) list.push_back(point_list_to_json(polygon));
    return list;
}

}  // namespace

json compute_project_layout(json project, const json& target) {
    const json& contract = require_object_member(target, "target_contract", "target");
    const std::string slicer_id = require_nonempty_text_member(contract, "slicer_id", "target.target_contract");
    // This must run before any read below, since the later settings depend on the defaults it
    // writes into `project`.
    fill_wipe_tower_native_defaults(project, target);
    const json& placement = placement_dialect(target);
    json wall_types = tower_wall_types(target);
    const json& nozzles = value_or_null(project, "nozzle_diameter");

    // The key prefix depends on slicer_id and sets the default names of the rib wall, rib width
    // and extra rib length keys.
    const std::string tower_prefix = slicer_id == "BambuStudio" ? "prime_tower" : "wipe_tower";
    const bool rib_wall = uses_rib_wall(project, placement, slicer_id, tower_prefix);
    const double purge = purge_volume(project, slicer_id);
    const double change_volume = filament_change_volume(project);
    const double brim = model_brim(project);
    const double tower_brim_width = optional_number_or(value_or_null(project, "prime_tower_brim_width"), 0);
    const double spacing_ratio = infill_spacing_ratio(project, placement);
    json extruder_areas = extruder_printable_areas(project);
    json initial_layer_height = optional_number_json(value_or_null(project, "initial_layer_print_height"));
    const std::string rib_width_key = placement.value("rib_width_key", tower_prefix + "_rib_width");
    const std::string extra_rib_length_key = placement.value("extra_rib_length_key", tower_prefix + "_extra_rib_length");

    // This stays null when the placement does not mention rib_body_geometry. Otherwise it is true
    // only when a rib wall is in use and the geometry is "square_from_planned_depth".
    json square_rib_body = nullptr;
    if (const auto geometry = placement.find("rib_body_geometry"); geometry != placement.end()) {
        square_rib_body = rib_wall && *geometry == "square_from_planned_depth";
    }
    bool guard_enabled = false;
    double guard_margin = 0;
    if (const auto guard = placement.find("native_preview_x_guard"); guard != placement.end()) {
        // When native_preview_x_guard is present it must be an object. Its margin is
        // base_margin_mm plus the project value stored under its brim_key.
        if (!guard->is_object()) {
            throw_source_material_slots_error(
                "target.package_dialect.wipe_tower_placement.native_preview_x_guard must be an object");
        }
        guard_enabled = true;
        const double base_margin = guard->value("base_margin_mm", 0.0);
        guard_margin = computed_finite(
            base_margin + optional_number_or(value_or_null(project, guard->value("brim_key", std::string())), 0),
            "preview guard margin");
    }

    json layout = json::object();
    layout["printer_model"] = value_or_null(project, "printer_model");
    layout["printer_settings_id"] = value_or_null(project, "printer_settings_id");
    layout["bed_type"] = value_or_null(project, "curr_bed_type");
    layout["printable_area"] = point_list_to_json(parse_point_list_array(value_or_null(project, "printable_area")));
    layout["bed_exclusions"] = polygons_json(parse_area_polygons(value_or_null(project, "bed_exclude_area")));
    layout["extruder_printable_areas"] = std::move(extruder_areas);
    layout["nozzle_diameters"] = json_number_list(nozzles);
    // The extruder count is the length of the nozzle_diameter array, or 1 when that is not a
    // non-empty array.
    layout["extruder_count"] =
        static_cast<std::uint64_t>(nozzles.is_array() && !nozzles.empty() ? nozzles.size() : 1);
    double layer_height = optional_number_or(value_or_null(project, "layer_height"), 0.08);
    // Writing the test negated means NaN, for which every comparison is false, is also raised to
    // the 0.01 floor.
    if (!(layer_height > 0.01)) layer_height = 0.01;
    layout["layer_height"] = layer_height;
    layout["initial_layer_height"] = std::move(initial_layer_height);
    layout["min_layer_height"] = extreme_positive_value(value_or_null(project, "min_layer_height"), true);
    layout["max_layer_height"] = extreme_positive_value(value_or_null(project, "max_layer_height"), false);
    layout["model_brim"] = brim;
    layout["tower_x"] = optional_number_or(value_or_null(project, "wipe_tower_x"), 15);
    layout["tower_y"] = optional_number_or(value_or_null(project, "wipe_tower_y"), 220);
    double tower_width = optional_number_or(value_or_null(project, "prime_tower_width"), 35);
    // The same negated test clamps widths of 2 or below, and NaN, to 2.
    if (!(tower_width > 2)) tower_width = 2;
    layout["tower_width"] = tower_width;
    layout["tower_rotation"] = optional_number_or(value_or_null(project, "wipe_tower_rotation_angle"), 0);
    layout["tower_brim_width"] = tower_brim_width;
    // A negative tower brim width is passed on as-is and also marks the brim as automatic.
    layout["tower_brim_auto"] = tower_brim_width < 0;
    layout["purge_volume"] = purge;
    layout["filament_change_volume"] = change_volume;
    layout["tower_infill_spacing_ratio"] = spacing_ratio;
    layout["tower_cyclic_toolchanges"] = placement.value("cyclic_toolchanges", false);
    layout["uses_rib_wall"] = rib_wall;
    layout["tower_wall_types"] = std::move(wall_types);
    double rib_width = optional_number_or(value_or_null(project, rib_width_key), 0);
    // Negative, zero and NaN rib widths all become 0.
    if (!(rib_width > 0)) rib_width = 0;
    layout["tower_rib_width"] = rib_width;
    layout["tower_extra_rib_length"] = optional_number_or(value_or_null(project, extra_rib_length_key), 0);
    layout["tower_square_rib_body"] = std::move(square_rib_body);
    layout["tower_preview_x_guard_enabled"] = guard_enabled;
    layout["tower_preview_x_guard_margin"] = guard_margin;
    return layout;
}

std::string read_project_layout(std::string_view project_json, std::string_view target_json) {
    json project = parse_json_text_labelled(project_json, "project settings");
    const json target = parse_json_text_labelled(target_json, "target data");
    // Prusa3 projects are normalised, then flattened, before they take the common layout path.
    if (is_prusa3_target(target)) {
        return dump_compact(compute_project_layout(flatten_prusa3_project(normalize_prusa3_project(std::move(project))), target));
    }
    return dump_compact(compute_project_layout(std::move(project), target));
}

}  // namespace zorvik
