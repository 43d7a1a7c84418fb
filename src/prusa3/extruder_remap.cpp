/*
 * Rewrites extruder numbers in settings objects from source numbering to output numbering. Each
 * 1-based source number selects a 0-based output slot from the entry's mapping. That slot is
 * checked against the material count and the entry's palette size, then written back 1-based.
 */
#include "prusa3/extruder_remap.hpp"

#include <cstdint>
#include <string_view>

#include "prusa3/native_project.hpp"
#include "prusa3/slot_index.hpp"

namespace zorvik {

bool names_extruder(std::string_view key) {
    constexpr std::string_view suffix = "_extruder";
    return key == "extruder" || key.ends_with(suffix);
}

json output_extruder_number(const json& value, const json& object_entry, std::size_t material_count) {
    const auto mapping = object_entry.find("source_slot_output_indexes");
    if (mapping == object_entry.end()) return value;
    const json::array_t& output_indexes = mapping->get_ref<const json::array_t&>();
    // Extruder numbers are 1-based; 0 is the object's default and passes through unchanged.
    const std::uint64_t extruder = read_slot_index(value);
    if (extruder == 0) return value;
    if (extruder > output_indexes.size()) throw_prusa3_error("source object references an absent material slot");
    // Example: value 3 with source_slot_output_indexes [2, 0, 1] reads element 2, which is output
    // slot 1, and the function returns 2.
    const std::uint64_t output = read_slot_index(output_indexes.at(extruder - 1));
    const std::uint64_t palette = read_slot_index(object_entry.at("output_slot_count"));
    if (output >= material_count || output >= palette) {
        throw_prusa3_error("source object uses a material absent from the selected merge palette");
    }
    return output + 1;
}

void remap_source_object_extruders(json& settings, const json& object_entry, std::size_t material_count) {
    if (!object_entry.contains("source_slot_output_indexes")) return;
    // get_ref requires settings to be an object; members not named as extruders are left as they
    // are.
    for (auto& [key, value] : settings.get_ref<json::object_t&>()) {
        if (names_extruder(key)) value = output_extruder_number(value, object_entry, material_count);
    }
}

}  // namespace zorvik
