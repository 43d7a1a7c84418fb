/*
 * Helpers that size and reshape a project's per-filament-slot JSON arrays. They count slots from
 * the longest of several filament arrays, pick a default source slot by material text, build
 * repeated arrays, trim grouped per-slot arrays and renumber groups. Each helper works only on the
 * JSON it is given and keeps no state between calls.
 */
#include "slots/slots.hpp"

#include <algorithm>
#include <string>

#include "common/input_readers.hpp"
#include "common/value_text.hpp"

namespace zorvik {
namespace {

// Only the lengths of these arrays are used, never their contents.
constexpr std::string_view slot_count_keys[] = {"filament_type", "filament_settings_id", "filament_vendor",
                                                "filament_ids"};

}  // namespace

std::uint64_t project_slot_count(const json& project) {
    std::uint64_t count = 0;
    if (!project.is_object()) return 0;
    // Takes the maximum length: arrays of 2 and 4 entries give 4. A member that is missing or is
    // not an array is skipped.
    for (const std::string_view key : slot_count_keys) {
        const auto member = project.find(key);
        if (member != project.end() && member->is_array() && member->size() > count) count = member->size();
    }
    return count;
}

std::uint64_t default_source_slot(const json& project) {
    if (!project.is_object()) return 0;
    for (const std::string_view key : {std::string_view("filament_type"), std::string_view("filament_settings_id")}) {
        const auto member = project.find(key);
        if (member == project.end() || !member->is_array()) continue;
        // Holds size() to mean none found yet. With ["PETG","ABS","PLA"], index 0 is skipped, 1 is
        // recorded, and 2 is returned at PLA. Any entry mentioning PETG is skipped even if it also
        // mentions PLA; upper-casing makes the match ignore case.
        std::uint64_t first_without_petg = member->size();
        for (std::uint64_t index = 0; index < member->size(); ++index) {
            const std::string upper = upper_ascii(json_value_text((*member)[index]));
            if (contains_text(upper, "PETG")) continue;
            if (contains_text(upper, "PLA")) return index;
            if (first_without_petg == member->size()) first_without_petg = index;
        }
        // The next key, filament_settings_id, is tried only when filament_type gave no candidate.
        if (first_without_petg < member->size()) return first_without_petg;
    }
    return 0;
}

json repeat_value(const json& value, std::uint64_t count) {
    json array = json::array();
    for (std::uint64_t index = 0; index < count; ++index) array.push_back(value);
    return array;
}

json keep_first_slot_entries(const json& values, std::uint64_t slots, std::uint64_t group, std::uint64_t width) {
    json::array_t kept;
    // Every value is read with at(), so a layout longer than the array throws out_of_range.
    // Example: slots 2, group 3 and width 1 turn [a0,a1,a2,b0,b1,b2] into [a0,b0].
    kept.reserve(slots * width);
    for (std::uint64_t slot = 0; slot < slots; ++slot) {
        for (std::uint64_t j = 0; j < width; ++j) kept.push_back(values.at(slot * group + j));
    }
    return kept;
}

void number_slot_groups(json& array, std::uint64_t slots) {
    if (slots == 0 || !array.is_array()) return;
    // Uses integer division. With 7 entries over 3 slots, groups hold 2 each: entries 0 to 5
    // become "1","1","2","2","3","3" and entry 6 is left as it was. With fewer entries than slots,
    // group_size is 0 and nothing changes.
    const std::uint64_t group_size = array.size() / slots;
    for (std::uint64_t index = 0; index < group_size * slots; ++index) {
        array[index] = std::to_string(index / group_size + 1);
    }
}

}  // namespace zorvik
