/*
 * Builds one flat settings object from a native project's first configuration container. Print
 * settings are copied, and each nonempty array of the tool print settings puts its first element
 * over them. Printer, hardware, material and bed members are then added under the flat names, some
 * derived: bed points as text, one nozzle diameter per tool, a first layer height and prime tower
 * values. Steps that read the flat view run after the tool values are merged, so they see the
 * first tool's values.
 */
#include "prusa3/flatten.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "common/slot_cap.hpp"
#include "prusa3/native_number.hpp"
#include "prusa3/native_project.hpp"
#include "prusa3/prime_volume.hpp"
#include "prusa3/prusa3.hpp"

namespace zorvik {
namespace {

// Each bed point is an [x, y] pair; its two number texts are joined with "x", x first.
json printable_area(const json& bed_shape) {
    json area = json::array();
    for (const json& point : bed_shape) {
        const double y = read_finite_number(point.at(1));
        const double x = read_finite_number(point.at(0));
        area.push_back(format_number_text(x) + "x" + format_number_text(y));
    }
    return area;
}

// Tools are keyed by their decimal index text, "0" up to tool_count - 1; a missing tool or feature
// throws.
json nozzle_diameters(const json& hw_config) {
    json diameters = json::array();
    for (std::uint64_t tool = 0; tool < read_prusa3_tool_count(hw_config); ++tool) {
        diameters.push_back(hw_config.at("tools").at(std::to_string(tool)).at("features").at("nozzle_diameter"));
    }
    return diameters;
}

json preset_names(const json& materials) {
    json names = json::array();
    for (const json& material : materials) names.push_back(material.at("name"));
    return names;
}

// Example: with is_percent true, a value of 150 and layer_height 0.2 give 150 * 0.2 / 100 = 0.3;
// without the flag the value is taken as is.
double initial_layer_height(const json& flat) {
    const json& first_layer = flat.at("first_layer_height");
    const double factor =
        first_layer.value("is_percent", false) ? read_finite_number(flat.at("layer_height")) / 100 : 1.0;
    const double height = read_finite_number(first_layer) * factor;
    // Finite inputs can still overflow, and the JSON writer would turn the result into null.
    if (!std::isfinite(height)) throw_prusa3_error("computed first layer height is not a finite number");
    return height;
}

// An absent member becomes null, so the flat view carries the key either way instead of throwing.
json member_or_null(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? json(nullptr) : *found;
}

// Values read back from the flat view, so the first tool's value wins over the print setting.
void add_prime_tower(json& flat, const json& configuration) {
    const bool enabled = flat.at("wipe_tower").get<bool>();
    json width = flat.at("wipe_tower_width");
    json brim_width = flat.at("wipe_tower_brim_width");
    // The extra spacing is a percentage turned into a fraction: 100 gives 1.
    const double infill_gap = read_finite_number(flat.at("wipe_tower_extra_spacing")) / 100;
    // wipe_tower must be a boolean; the flag is written as the text "1" or "0".
    flat["enable_prime_tower"] = enabled ? "1" : "0";
    flat["prime_tower_width"] = std::move(width);
    flat["prime_tower_brim_width"] = std::move(brim_width);
    flat["prime_tower_infill_gap"] = infill_gap;
    flat["prime_volume"] = compute_prusa3_prime_volume(configuration);
}

}  // namespace

std::uint64_t read_prusa3_tool_count(const json& hw_config) {
    const std::uint64_t count = read_unsigned_count(hw_config.at("tool_count"));
    if (count > max_slot_count) throw_prusa3_error("hw_config.tool_count must not exceed 256");
    return count;
}

json flatten_prusa3_project(const json& project) {
    const json& container = first_config_container(project);
    const json& configuration = container.at("configuration");
    const json& preset = container.at("preset");
    const json& hw_config = preset.at("hw_config");
    const json& printer = configuration.at("printer_settings");

    // Copied whole, node for node; a group that is no object gets the library's refusal.
    const json& print = configuration.at("print_settings");
    json flat = print.is_object() ? print : json(print.get<json::object_t>());
    // Non-array and empty members are skipped; a kept element replaces any print setting of the
    // same name.
    for (const auto& [key, value] : configuration.at("toolprint_settings").get_ref<const json::object_t&>()) {
        if (value.is_array() && !value.empty()) flat[key] = value.front();
    }
    flat["printer_model"] = hw_config.at("model");
    flat["printer_settings_id"] = hw_config.at("config_name");
    flat["filament_settings_id"] = preset_names(preset.at("materials"));
    flat["filament_colour"] = configuration.at("project_settings").at("extruder_colour");
    flat["filament_type"] = configuration.at("filament_settings").at("filament_type");
    flat["printable_area"] = printable_area(printer.at("bed_shape"));
    flat["printable_height"] = printer.at("max_print_height");
    flat["nozzle_diameter"] = nozzle_diameters(hw_config);
    // Runs after the tool merge, so a tool's first_layer_height or layer_height is the one read.
    flat["initial_layer_print_height"] = initial_layer_height(flat);
    add_prime_tower(flat, configuration);
    flat["curr_bed_type"] = hw_config.at("sheet").at("type");
    flat["min_layer_height"] = member_or_null(printer, "min_layer_height");
    flat["max_layer_height"] = member_or_null(printer, "max_layer_height");
    // The first bed is required: a project without beds is outside the accepted form.
    const json& first_bed = container.at("beds").at(0);
    // Without a tower object on the first bed, any wipe tower position from the print or tool
    // settings stays.
    if (const auto tower = first_bed.find("wipe_tower"); tower != first_bed.end() && tower->is_object()) {
        flat["wipe_tower_x"] = tower->at("x");
        flat["wipe_tower_y"] = tower->at("y");
        flat["wipe_tower_rotation_angle"] = tower->at("rotation_angle");
    }
    return flat;
}

}  // namespace zorvik
