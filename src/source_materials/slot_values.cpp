/*
 * Writes each resolved match's material values into the project's per-slot arrays. A value comes
 * first from the match's source slot in the snapshot and otherwise, for generic PETG matches, from
 * petg_slot_value; unresolved matches keep their values. In the scoped layout, keys whose values
 * change are collected per slot and recorded into the slot difference list after the walk. Finally
 * the default filament profile is renamed after the first PETG match.
 */
#include "source_materials/slot_values.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "common/input_readers.hpp"
#include "common/setting_keys.hpp"
#include "common/value_readers.hpp"
#include "common/value_text.hpp"
#include "slots/slots.hpp"
#include "source_materials/petg_conversion.hpp"

namespace zorvik {
namespace {

bool any_match(const std::vector<SourceMaterialMatch>& matches, bool (*test)(const SourceMaterialMatch&)) {
    return std::any_of(matches.begin(), matches.end(), test);
}

// Elements per slot of an array over `slots` slots: its length / slots when that divides, at least 1.
std::uint64_t elements_per_slot(std::uint64_t length, std::uint64_t slots) {
    // Example: length 6 over 3 slots gives 2 elements per slot; length 5 over 3 slots, or 0 slots,
    // gives 1.
    if (slots == 0 || length % slots != 0) return 1;
    return std::max<std::uint64_t>(length / slots, 1);
}

// The source slot's element for variant `variant`, or null when the source has none.
json source_slot_element(const json& source_snapshot, const std::string& key, std::uint64_t source_slots,
                         std::uint64_t slot, std::uint64_t variant) {
    const auto member = source_snapshot.find(key);
    if (member == source_snapshot.end()) return json();
    const std::uint64_t width = elements_per_slot(member->size(), source_slots);
    // The variant is clamped to the slot's last element, so a source with one element per slot
    // supplies that element for every variant. Example: width 2, slot 1, variant 3 gives index 3.
    const std::uint64_t index = std::min(width - 1, variant) + width * slot;
    // An index past the end gives null, which sends the caller on to the PETG fallback.
    return index < member->size() ? member->at(index) : json();
}

void rename_default_profile(json& project, const std::vector<SourceMaterialMatch>& matches) {
    // The first PETG match supplies the display name, whether or not it is resolved.
    const auto petg = std::find_if(matches.begin(), matches.end(), [](const auto& match) { return match.petg; });
    if (petg == matches.end()) return;
    const auto profile = project.find("default_filament_profile");
    if (profile == project.end()) return;
    // For an array only the first element is renamed; a string is renamed in place; any other type
    // is left alone.
    if (profile->is_array() && !profile->empty()) {
        profile->front() = replace_pla_family_name(json_value_text(profile->front()), petg->display);
    } else if (profile->is_string()) {
        *profile = replace_pla_family_name(profile->get_ref<const std::string&>(), petg->display);
    }
}

}  // namespace

void fill_source_slot_values(json& project, const json& source_snapshot,
                             const std::vector<SourceMaterialMatch>& matches, bool normalised,
                             const DifferenceListLayout& layout) {
    const bool scoped = layout.scoped;
    const bool any_resolved = any_match(matches, [](const SourceMaterialMatch& match) { return match.resolved; });
    // Without normalisation and with no resolved match there is nothing to write, so the project
    // is left unchanged.
    if (!normalised && !any_resolved) return;
    const std::uint64_t source_slots = project_slot_count(source_snapshot);
    const std::uint64_t slots = project_slot_count(project);
    // The difference list is read before any value changes and written back once at the end.
    json differences = scoped ? read_slot_difference_list(project, layout) : json::array();
    // Keys each output slot's entry gains, joined once at the end so the work stays linear.
    std::vector<KeySet> gained(matches.size());

    const bool petg_without_slot = any_match(matches, [](const SourceMaterialMatch& match) {
        return match.resolved && match.petg && match.generic && !match.source_slot;
    });
    if (normalised && petg_without_slot) {
        // The default ranges are added only where the project lacks the key, one text per project
        // slot; an existing range is kept.
        if (!project.contains("nozzle_temperature_range_low")) {
            project["nozzle_temperature_range_low"] = repeat_value("190", slots);
        }
        if (!project.contains("nozzle_temperature_range_high")) {
            project["nozzle_temperature_range_high"] = repeat_value("240", slots);
        }
    }

    for (auto& [member_key, values] : project.items()) {
        // Colours come from the palette; a slot's position number names its output slot.
        if (member_key == "filament_colour" || member_key == "filament_multi_colour" ||
            member_key == "filament_self_index") {
            continue;
        }
        if (!is_material_setting_key(member_key) || !values.is_array()) continue;
        // A short array grows to one entry per match by repeating its first element, or "" when it
        // is empty, so every match has a place to write to.
        if (values.size() < matches.size()) {
            values = repeat_value(values.empty() ? json("") : json(values.front()), matches.size());
        }
        // The width is derived from the project's slot count, so an array padded above to the
        // match count over a larger project count falls back to width 1.
        const std::uint64_t width = elements_per_slot(values.size(), slots);
        // Indexes only grow, so the first one past the end ends the walk.
        for (std::uint64_t slot = 0; slot < matches.size() && slot * width < values.size(); ++slot) {
            const SourceMaterialMatch& match = matches[slot];
            if (!match.resolved) continue;
            for (std::uint64_t variant = 0; variant < width; ++variant) {
                const std::uint64_t index = slot * width + variant;
                if (index >= values.size()) break;
                json value;
                if (match.source_slot) {
                    value = source_slot_element(source_snapshot, member_key, source_slots, *match.source_slot, variant);
                }
                // The PETG fallback sees the current element, which it needs for the vendor, id
                // and preset name rules.
                if (value.is_null() && match.petg && match.generic) {
                    value = petg_slot_value(member_key, values[index], match);
                }
                if (value.is_null()) continue;
                // Only values that actually change mark the key as gained for that slot.
                if (scoped && value != values[index]) gained[slot].insert(member_key);
                values[index] = std::move(value);
            }
        }
    }

    if (scoped) {
        for (std::uint64_t slot = 0; slot < gained.size(); ++slot) {
            // Only slots the project has own an entry; a wider palette has nowhere to record.
            if (gained[slot].empty() || slot >= slots) continue;
            // Entries are found at layout.offset plus the slot; at() throws when the list is
            // shorter than that.
            add_difference_entry_keys(differences.at(layout.offset + slot), gained[slot]);
        }
        // The list is written back even when no slot gained keys.
        project[layout.key] = std::move(differences);
    }
    rename_default_profile(project, matches);
}

}  // namespace zorvik
