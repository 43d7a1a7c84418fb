/*
 * Converts a layer range entry into the native model object's ranges. Each input becomes a zRange
 * pair and a configuration holding only the fields it sets. Range order, positive heights and the
 * target's process field specs are checked along the way.
 */
#include "prusa3/layer_ranges.hpp"

#include <string>
#include <utility>

#include "common/message_excerpt.hpp"
#include "prusa3/native_number.hpp"
#include "prusa3/native_project.hpp"
#include "prusa3/override_value.hpp"

namespace zorvik {
namespace {

bool is_range_field(const std::string& key) {
    return key == "min_z" || key == "max_z" || key == "use_default_extruder" || key == "layer_height_mm" ||
           key == "infill_density_percent";
}

json range_configuration(const json& input, const json& fields) {
    json configuration = json::object();
    // The flag may only be true; it maps to native extruder 0, the object's default extruder.
    if (const auto flag = input.find("use_default_extruder"); flag != input.end()) {
        if (*flag != true) throw_prusa3_error("layer range use_default_extruder must be true");
        configuration["extruder"] = 0;
    }
    if (const auto height = input.find("layer_height_mm"); height != input.end()) {
        const double height_mm = read_finite_number(*height);
        if (height_mm <= 0) throw_prusa3_error("layer-range height must be positive");
        // The contract's layer_height spec is read here; a contract without one makes at throw.
        configuration["layer_height"] = check_native_override_value(height_mm, fields.at("layer_height"));
    }
    if (const auto density = input.find("infill_density_percent"); density != input.end()) {
        configuration["fill_density"] = check_native_override_value(*density, fields.at("fill_density"));
    }
    // Unknown members are refused only after the known ones are checked, so a bad known value is
    // reported first.
    for (const auto& member : input.items()) {
        if (!is_range_field(member.key())) throw_prusa3_error("unsupported layer range business field: " + quote_excerpt(member.key()));
    }
    return configuration;
}

}  // namespace

void compose_prusa3_layer_ranges(json& object, const json& entry, const json& target) {
    const json& fields = target.at("process_settings_contract").at("fields");
    json ranges = json::array();
    double previous_end = 0.0;
    for (const json& input : entry.at("ranges").get_ref<const json::array_t&>()) {
        const double min_z = read_finite_number(input.at("min_z"));
        const double max_z = read_finite_number(input.at("max_z"));
        // A range starts at 0 or where the previous one ended, never below it.
        if (previous_end > min_z || !(min_z < max_z)) {
            throw_prusa3_error("layer ranges must be positive, ordered and nonoverlapping");
        }
        previous_end = max_z;
        json range = json::object();
        range["configuration"] = range_configuration(input, fields);
        range["zRange"] = json::array({min_z, max_z});
        ranges.push_back(std::move(range));
    }
    if (ranges.empty()) throw_prusa3_error("layer ranges must not be empty");
    // Assigned only after every range passed, so a failure leaves the object's ranges as they
    // were.
    object["ranges"] = std::move(ranges);
}

}  // namespace zorvik
