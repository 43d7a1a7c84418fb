#include "project_settings/array_rules.hpp"

#include <optional>
#include <set>
#include <string>

#include "common/input_readers.hpp"
#include "project_settings/snapshot_format.hpp"

namespace zorvik {
namespace {

// Source slots whose values reach output slot i through some key, ascending; a selection of a
// slot the source list has no entry for contributes nothing.
std::set<std::uint64_t> contributing_slots(const SlotSelectionMap& selections, std::uint64_t i,
                                           std::uint64_t source_slot_count) {
    std::set<std::uint64_t> slots;
    for (const auto& [key, selected] : selections) {
        if (i < selected.size() && selected[i] && *selected[i] < source_slot_count) slots.insert(*selected[i]);
    }
    return slots;
}

// A per-slot array key travels only from the source slot its values came from; a rule key
// without a selection (a matrix) never travels; any other key travels from every contributor.
bool key_travels(const std::string& key, std::uint64_t slot, std::uint64_t i, const SlotSelectionMap& selections,
                 const KeySet& rule_keys) {
    if (!rule_keys.contains(key)) return true;
    const auto found = selections.find(key);
    if (found == selections.end() || i >= found->second.size()) return false;
    const std::optional<std::uint64_t>& selected = found->second[i];
    return selected && *selected == slot;
}

}  // namespace

void project_difference_list(json& project, const json& source_copy, const json& snapshot, const SlotPlan& plan,
                             const SlotSelectionMap& selections, const KeySet& rule_keys,
                             const SlotChangeSets& changes) {
    const DifferenceListLayout layout = read_difference_list_layout(snapshot);
    const std::uint64_t source_length = difference_list_length(layout, plan.source_slot_count);
    std::vector<std::string> source = read_project_difference_list(source_copy, layout.key);
    if (source.empty()) {
        source.assign(source_length, std::string());
    } else if (source.size() != source_length) {
        throw_project_settings_error_owned(
            "filament snapshot difference-list entry count does not match the source slot layout");
    }
    // Each source slot entry is split once, however many output slots it reaches.
    std::vector<std::optional<std::set<std::string>>> slot_keys(plan.source_slot_count);
    const auto keys_of = [&](std::uint64_t slot) -> const std::set<std::string>& {
        if (!slot_keys[slot]) slot_keys[slot] = split_key_list(source[layout.offset + slot]);
        return *slot_keys[slot];
    };
    json::array_t rebuilt;
    rebuilt.reserve(difference_list_length(layout, plan.output_slot_count));
    for (std::uint64_t h = 0; h < layout.offset; ++h) rebuilt.emplace_back(source[h]);
    for (std::uint64_t i = 0; i < plan.output_slot_count; ++i) {
        const KeySet& changed = changes.at(i);
        const bool remapped = plan.compact || (i < plan.source_slots.size() && plan.source_slots[i]);
        if (!remapped) {
            if (i >= plan.source_slot_count) {
                throw_project_settings_error_owned(
                    "filament snapshot difference-list entry count does not match the source slot layout");
            }
            if (changed.empty()) {
                rebuilt.emplace_back(source[layout.offset + i]);
                continue;
            }
            const std::set<std::string>& own = keys_of(i);
            KeySet keys(own.begin(), own.end());
            keys.insert(changed.begin(), changed.end());
            rebuilt.emplace_back(join_key_set(keys));
            continue;
        }
        KeySet keys = changed;
        for (const std::uint64_t slot : contributing_slots(selections, i, plan.source_slot_count)) {
            for (const std::string& key : keys_of(slot)) {
                if (key_travels(key, slot, i, selections, rule_keys)) keys.insert(key);
            }
        }
        rebuilt.emplace_back(join_key_set(keys));
    }
    const std::uint64_t tail = layout.offset + plan.source_slot_count;
    for (std::uint64_t j = 0; j < layout.trailing; ++j) rebuilt.emplace_back(source[tail + j]);
    project[layout.key] = std::move(rebuilt);
}

}  // namespace zorvik
