/*
 * Supplies the values a material slot takes when it is converted to generic PETG. petg_slot_value
 * settles four keys from the match or the slot's current value and looks up every other key in a
 * fixed temperature table, giving null for keys it lacks. replace_pla_family_name swaps the first
 * PLA family name found in a preset name for a new display name.
 */
#include "source_materials/petg_conversion.hpp"

#include <array>
#include <map>
#include <string>

#include "common/value_readers.hpp"
#include "common/value_text.hpp"

namespace zorvik {
namespace {

const std::map<std::string, std::string, std::less<>>& petg_conversion_values() {
    static const std::map<std::string, std::string, std::less<>> values = {
        {"nozzle_temperature", "255"},
        {"nozzle_temperature_initial_layer", "245"},
        {"nozzle_temperature_range_low", "230"},
        {"nozzle_temperature_range_high", "270"},
        {"bed_temperature", "70"},
        {"bed_temperature_initial_layer", "70"},
        {"textured_plate_temp", "70"},
        {"textured_plate_temp_initial_layer", "70"},
        {"hot_plate_temp", "70"},
        {"hot_plate_temp_initial_layer", "70"},
        {"eng_plate_temp", "70"},
        {"eng_plate_temp_initial_layer", "70"},
        {"cool_plate_temp", "0"},
        {"cool_plate_temp_initial_layer", "0"},
    };
    return values;
}

// Search follows this order and stops at the first hit, so the bare "PLA" comes last: "PLA Silk
// Red" with new name "PETG HF" becomes "PETG HF Red", not "PETG HF Silk Red".
constexpr std::array<std::string_view, 11> pla_family_names = {
    "PLA Basic", "PLA Matte", "PLA Silk", "PLA-CF", "PLA Metal", "PLA Marble",
    "PLA Wood",  "PLA Glow",  "PLA Galaxy", "PLA Aero", "PLA",
};

}  // namespace

json petg_slot_value(std::string_view key, const json& current, const SourceMaterialMatch& match) {
    if (key == "filament_type") return match.type;
    if (key == "filament_settings_id") return replace_pla_family_name(json_value_text(current), match.display);
    if (key == "filament_vendor") {
        // A vendor is kept unless it is null or has empty text, in which case the fixed vendor
        // name is used.
        return current.is_null() || json_value_text(current).empty() ? json("Bambu Lab") : current;
    }
    // Only ids whose text starts with "GF" are rewritten; any other id, including an empty one, is
    // returned unchanged.
    if (key == "filament_ids") return json_value_text(current).starts_with("GF") ? json("GFG00") : current;
    const auto converted = petg_conversion_values().find(key);
    // A key outside the table yields null, which callers read as "no conversion" and leave the
    // slot's value alone.
    return converted == petg_conversion_values().end() ? json() : json(converted->second);
}

std::string replace_pla_family_name(std::string_view preset_name, std::string_view new_name) {
    std::string name = trim_spaces(preset_name);
    if (name.empty()) return std::string(new_name);
    for (const std::string_view family : pla_family_names) {
        const std::size_t at = name.find(family);
        // Only the first occurrence of the first matching family is replaced; a name with no
        // family name comes back trimmed but otherwise unchanged.
        if (at != std::string::npos) return name.replace(at, family.size(), new_name);
    }
    return name;
}

}  // namespace zorvik
