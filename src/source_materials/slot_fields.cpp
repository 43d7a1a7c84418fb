/*
 * Writes the per-slot fields of a project for two slot layouts. fill_per_extruder_arrays reduces
 * per-extruder arrays to the first entry of each slot's group. fill_flashstudio_native_fields
 * writes fixed per-slot arrays of length n, taking variants from the project's own first array
 * entries through first_array_value_or.
 */
#include "source_materials/slot_fields.hpp"

#include <string>

#include "common/value_readers.hpp"
#include "common/value_text.hpp"
#include "slots/slots.hpp"

namespace zorvik {
namespace {

std::string member_text(const json& project, const char* key) {
    const auto member = project.find(key);
    // An absent member gives an empty string, so default_bed_type and printer_agent are always
    // written, as "" when missing and as their text form otherwise.
    return member == project.end() ? std::string() : json_value_text(*member);
}

}  // namespace

void fill_per_extruder_arrays(json& project, const json& source_snapshot, std::uint64_t n) {
    // Nothing is changed when n is zero or the source snapshot has fewer than n slots.
    if (n == 0 || project_slot_count(source_snapshot) < n) return;
    keep_first_entry_per_slot(project, n);
}

void fill_flashstudio_native_fields(json& project, std::uint64_t n) {
    json self_index = json::array();
    // Self indexes are one-based decimal strings: n = 3 gives ["1","2","3"].
    for (std::uint64_t slot = 1; slot <= n; ++slot) self_index.push_back(std::to_string(slot));
    project["default_bed_type"] = member_text(project, "default_bed_type");
    project["filament_colour_type"] = repeat_value("1", n);
    project["filament_extruder_variant"] =
        repeat_value(first_array_value_or(project, "printer_extruder_variant", "Direct Drive Standard"), n);
    project["filament_map"] = repeat_value("1", n);
    project["filament_map_mode"] = "Auto For Flush";
    project["filament_printable"] = repeat_value("3", n);
    project["filament_self_index"] = std::move(self_index);
    project["nozzle_volume_type"] =
        repeat_value(first_array_value_or(project, "default_nozzle_volume_type", "Standard"), n);
    project["printer_agent"] = member_text(project, "printer_agent");
}

json first_array_value_or(const json& project, std::string_view key, std::string_view default_text) {
    if (project.is_object()) {
        const auto member = project.find(key);
        // A project that is not an object, a missing key, a non-array value or an empty array all
        // fall through to the default text.
        if (member != project.end() && member->is_array() && !member->empty()) return member->front();
    }
    return std::string(default_text);
}

}  // namespace zorvik
