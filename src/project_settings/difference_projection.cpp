/*
 * Rebuilds the project's filament snapshot difference list for the slot plan's output layout. The
 * source list is read from source_copy under the key the snapshot layout names and checked against
 * the length the source slot count implies. Each output slot is then marked as keeping its own
 * entry or as remapped. rebuild_difference_entries merges that with changes, selections and rule
 * keys, and the result replaces project[layout.key].
 */
#include "project_settings/array_rules.hpp"

#include <string>

#include "common/input_readers.hpp"
#include "project_settings/snapshot_format.hpp"
#include "slots/slots.hpp"

namespace zorvik {
namespace {

[[noreturn]] void throw_source_layout_mismatch() {
    throw_project_settings_error("filament snapshot difference-list entry count does not match the source slot layout");
}

}  // namespace

void project_difference_list(json& project, const json& source_copy, const json& snapshot, const SlotPlan& plan,
                             const SlotSelectionMap& selections, const KeySet& rule_keys,
                             const SlotChangeSets& changes) {
    const DifferenceListLayout layout = read_difference_list_layout(snapshot);
    const std::uint64_t source_length = difference_list_length(layout, plan.source_slot_count);
    std::vector<std::string> source = read_project_difference_list(source_copy, layout.key);
    // A source without the list counts as blank entries of the expected length, so its absence is
    // never a mismatch.
    if (source.empty()) {
        source.assign(source_length, std::string());
    } else if (source.size() != source_length) {
        throw_source_layout_mismatch();
    }
    DifferenceEntryPlan entries;
    entries.source_slot_count = plan.source_slot_count;
    entries.kept.reserve(plan.output_slot_count);
    for (std::uint64_t i = 0; i < plan.output_slot_count; ++i) {
        // A slot the request remaps takes its keys from where its values came; any other keeps its own entry.
        const bool remapped = plan.compact || (i < plan.source_slots.size() && plan.source_slots[i]);
        // A kept slot past the source slots would have no entry of its own to keep.
        if (!remapped && i >= plan.source_slot_count) throw_source_layout_mismatch();
        entries.kept.push_back(!remapped);
    }
    project[layout.key] = rebuild_difference_entries(source, layout, entries, changes, selections, rule_keys);
}

}  // namespace zorvik
