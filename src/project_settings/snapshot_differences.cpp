/*
 * Maintains the filament snapshot's difference list in a project. The list is an array of strings:
 * its first entry records process keys, a block starting at layout.offset holds one entry per
 * slot, and layout.trailing entries close the list, the first of which takes machine keys. Each
 * function reads the layout from the package dialect's filament snapshot. Most reach the list
 * through project.at, so they throw unless the list exists, and ensure_snapshot_difference_list is
 * the one that creates it. When the project is merged and the snapshot sets
 * merged_difference_list_singleton, a single entry may stand in for the full-length list.
 */
#include "project_settings/snapshot_differences.hpp"

#include <string>
#include <vector>

#include "common/input_readers.hpp"
#include "common/key_set.hpp"
#include "project_settings/snapshot_format.hpp"

namespace zorvik {
namespace {

// Both must hold; a snapshot without the flag reads as false.
bool singleton_allowed(const json& snapshot, bool merged) {
    return merged && snapshot.value("merged_difference_list_singleton", false);
}

// at throws when the list is missing, which callers use as a presence check before changing
// anything.
json& difference_list(json& project, const DifferenceListLayout& layout) { return project.at(layout.key); }

}  // namespace

void update_snapshot_difference_list(json& project, const json& package_dialect, std::uint64_t slot_count,
                                     const AppliedKeyList& applied_keys, bool merged) {
    // With no applied keys the project is left alone, and the list is not even checked.
    if (applied_keys.empty()) return;
    const json& snapshot = require_filament_snapshot(package_dialect);
    // The current list is read before the counts are checked.
    std::vector<std::string> entries =
        read_project_difference_list(project, read_difference_list_key(snapshot));
    const DifferenceListLayout layout = read_difference_list_layout(snapshot);
    // When singletons are allowed, a list of 0 or 1 entries expects one entry; a longer list, or
    // any list when singletons are not allowed, must reach the full layout length.
    const std::uint64_t expected = singleton_allowed(snapshot, merged) && entries.size() < 2
                                       ? 1
                                       : difference_list_length(layout, slot_count);
    entries = lay_out_difference_entries(std::move(entries), expected);
    if (entries.empty()) throw_difference_list_mismatch();  // no process entry to record the keys in
    // The process entry is read as written: pieces untrimmed, only empty ones dropped.
    KeySet process;
    for (const std::string_view key : untrimmed_keys(entries.front())) process.emplace(key);
    // The applied keys join the keys the process entry already holds, and the set is written back
    // as one string.
    process.insert(applied_keys.begin(), applied_keys.end());
    entries.front() = join_key_set(process);
    project[layout.key] = std::move(entries);
}

void ensure_snapshot_difference_list(json& project, const json& target, std::uint64_t slot_count, bool merged) {
    const json& dialect = require_member(target, "package_dialect", "target data");
    const json& snapshot = require_filament_snapshot(dialect);
    const DifferenceListLayout layout = read_difference_list_layout(snapshot);
    const std::uint64_t full = difference_list_length(layout, slot_count);
    const auto found = project.find(layout.key);
    // An empty array counts as absent and is replaced by a freshly laid-out list.
    const bool present = found != project.end() && !(found->is_array() && found->empty());
    std::uint64_t expected = full;
    if (singleton_allowed(snapshot, merged)) {
        // With singletons allowed, an existing list of two or more entries must have the full
        // length; otherwise one entry is expected. For 3 slots, a two-entry list therefore fails
        // unless the full length is 2.
        expected = present && found->is_array() && found->size() > 1 ? full : 1;
    }
    if (present) {
        // A present list is only checked, never reshaped.
        if (read_string_array(*found, "project." + layout.key, true).size() != expected) throw_difference_list_mismatch();
        return;
    }
    project[layout.key] = lay_out_difference_entries({}, expected);
}

void add_machine_difference_key(json& project, const json& snapshot, std::uint64_t slot_count, std::string_view key) {
    const DifferenceListLayout layout = read_difference_list_layout(snapshot);
    // Without trailing entries there is no machine entry to name the key in.
    if (layout.trailing == 0) {
        throw_project_settings_error("filament snapshot has no machine entry for the requested machine override");
    }
    // The machine entry is the first trailing entry: with a full length of 6 and 2 trailing
    // entries, it is index 4.
    const std::uint64_t machine_entry = difference_list_length(layout, slot_count) - layout.trailing;
    add_difference_entry_keys(difference_list(project, layout).at(machine_entry), {std::string(key)});
}

void apply_cut_retraction_disable(json& project, const json& package_dialect, std::uint64_t slot_count,
                                  AppliedKeyList& applied_keys) {
    const json& snapshot = require_filament_snapshot(package_dialect);
    const DifferenceListLayout layout = read_difference_list_layout(snapshot);
    difference_list(project, layout);  // the list must exist before anything is changed
    // One "nil" string per slot, which replaces each listed filament key's whole array.
    const json nil(json::array_t(slot_count, json("nil")));
    for (const std::string& key : get_string_array_field(snapshot, "cut_retraction_filament_keys", "filament snapshot")) {
        const auto found = project.find(key);
        if (found == project.end()) continue;
        // The key counts as applied only when its value actually changes. It is still overwritten
        // and recorded in every slot's entry either way.
        if (*found != nil) applied_keys.push_back(key);
        *found = nil;
        json& list = difference_list(project, layout);
        for (std::uint64_t i = 0; i < slot_count; ++i) add_difference_entry_keys(list.at(layout.offset + i), {key});
    }
    for (const std::string& key : get_string_array_field(snapshot, "cut_retraction_machine_keys", "filament snapshot")) {
        const auto found = project.find(key);
        if (found == project.end() || !found->is_array()) continue;
        bool changed = false;
        for (json& element : *found) {
            // Each element of a machine key is forced to "0". The key is recorded in the machine
            // entry only when some element changed; a key that is not an array is skipped.
            if (element == "0") continue;
            element = "0";
            changed = true;
        }
        if (changed) add_machine_difference_key(project, snapshot, slot_count, key);
    }
}

void apply_snapshot_colours(json& project, const json& request, const json& package_dialect) {
    const json& snapshot = require_filament_snapshot(package_dialect);
    const DifferenceListLayout layout = read_difference_list_layout(snapshot);
    for (const char* member : {"filament_colour", "filament_multi_colour"}) {
        const auto found = request.find(member);
        if (found == request.end()) continue;
        const std::size_t count = read_string_array(*found, std::string("request.") + member, false).size();
        json& list = difference_list(project, layout);
        // Only member names are recorded, in the first count slot entries; list.at throws if the
        // request has more colours than the list has slot entries.
        for (std::size_t f = 0; f < count; ++f) add_difference_entry_keys(list.at(layout.offset + f), {member});
    }
}

void apply_snapshot_default_filament_profile(json& project, const json& package_dialect, std::uint64_t slot_count) {
    const json& snapshot = require_filament_snapshot(package_dialect);
    // The new default is the first slot's filament_settings_id, which must exist.
    const json& first = project.at("filament_settings_id").at(0);
    const auto found = project.find("default_filament_profile");
    const json old = found == project.end() ? json(nullptr) : *found;
    json updated;
    // A string is replaced outright; a non-empty array gets only its first element replaced; an
    // absent, empty or other value becomes a one-element array.
    if (old.is_string()) {
        updated = first;
    } else if (old.is_array() && !old.empty()) {
        updated = old;
        updated[0] = first;
    } else {
        updated = json::array({first});
    }
    // An unchanged default adds no machine difference key.
    if (updated == old) return;
    project["default_filament_profile"] = std::move(updated);
    add_machine_difference_key(project, snapshot, slot_count, "default_filament_profile");
}

void refresh_snapshot_filament_identity(json& project, const json& package_dialect, const SlotPlan& plan) {
    const json& snapshot = require_filament_snapshot(package_dialect);
    std::size_t slot = 0;
    while (slot < plan.source_slots.size() && !plan.source_slots[slot]) ++slot;
    if (slot == plan.source_slots.size()) return;
    const auto found = project.find("default_filament_profile");
    if (found == project.end()) return;
    const json& identity = project.at("filament_settings_id").at(slot);
    json& profile = *found;
    json updated = profile;
    // Unlike apply_snapshot_default_filament_profile, an empty string, an empty array or another
    // value is left untouched rather than rebuilt.
    if (profile.is_string() && !profile.get_ref<const std::string&>().empty()) {
        updated = identity;
    } else if (profile.is_array() && !profile.empty()) {
        updated[0] = identity;
    } else {
        return;
    }
    if (updated == profile) return;
    profile = std::move(updated);
    // The machine entry is located from the plan's output slot count, which the list's length must
    // match.
    add_machine_difference_key(project, snapshot, plan.output_slot_count, "default_filament_profile");
}

}  // namespace zorvik
