/*
 * Reads, spreads, updates and rebuilds a project's difference list: a JSON array of ';'-joined key
 * texts with `offset` head entries, then one entry per filament slot, then `trailing` tail
 * entries. The layout comes from a filament snapshot through read_difference_list_layout and is
 * then passed to every other function here. read_slot_difference_list widens a single stored entry
 * to the full length, sorting its keys into head, slot and tail entries. record_difference_keys
 * adds changed keys to the head or to the slot entries, and rebuild_difference_entries builds a
 * list for a new slot order. Wrong lengths throw through throw_difference_list_mismatch or a
 * project settings error.
 */
#include "slots/difference_list.hpp"

#include <limits>
#include <optional>
#include <set>
#include <string>

#include "common/value_readers.hpp"
#include "common/input_readers.hpp"
#include "common/setting_keys.hpp"
#include "common/value_text.hpp"
#include "slots/slot_limits.hpp"
#include "slots/slots.hpp"

namespace zorvik {
namespace {

// The one key that goes to the last entry when a single stored entry is spread over the list.
constexpr std::string_view machine_key = "printer_settings_id";

// The member as a list: absent or null gives none, an array is copied, any other value is one entry.
json difference_list_as_stored(const json& project, std::string_view key) {
    const auto member = project.find(key);
    if (member == project.end() || member->is_null()) return json::array();
    if (member->is_array()) return *member;
    return json::array({*member});
}

// The full list length for the project's own slot count; with offset 1, 4 slots and trailing 1 it
// gives 6.
std::uint64_t protocol_length(const json& project, std::uint64_t offset, std::uint64_t trailing) {
    return offset + project_slot_count(project) + trailing;
}

// The member must exist and be a non-negative integer, or this throws before the slot cap is
// applied.
std::uint64_t read_entry_count(const json& snapshot, std::string_view member) {
    const json& count = require_member(snapshot, member, "filament snapshot");
    if (!read_nonnegative_integer(count)) {
        throw_project_settings_error("filament snapshot entry counts must be non-negative integers");
    }
    // Head and tail counts size every difference list written, so data cannot ask for more.
    return read_slot_number(count, "package_dialect.filament_snapshot." + std::string(member));
}

// Source slots whose values reach output slot i through some key, ascending; a selection of a
// slot the source list has no entry for contributes nothing.
std::set<std::uint64_t> contributing_slots(const KeySlotPlans& plans, std::uint64_t i,
                                           std::uint64_t source_slot_count) {
    // A set visits a source slot only once, even when several keys select it.
    std::set<std::uint64_t> slots;
    for (const auto& [key, selected] : plans) {
        if (i < selected.size() && selected[i] && *selected[i] < source_slot_count) slots.insert(*selected[i]);
    }
    return slots;
}

// A key outside `slot_keys` moves with any contributing slot. A slot-scoped key moves only if its
// own plan picked exactly `slot` for output i. It stays behind when that key has no plan or the
// plan is shorter than i.
bool key_travels(const std::string& key, std::uint64_t slot, std::uint64_t i, const KeySlotPlans& key_plans,
                 const KeySet& slot_keys) {
    if (!slot_keys.contains(key)) return true;
    const auto found = key_plans.find(key);
    if (found == key_plans.end() || i >= found->second.size()) return false;
    const std::optional<std::uint64_t>& selected = found->second[i];
    return selected && *selected == slot;
}

}  // namespace

std::string read_difference_list_key(const json& snapshot) {
    return require_text(snapshot, "difference_list_key", "filament snapshot");
}

DifferenceListLayout read_difference_list_layout(const json& snapshot) {
    DifferenceListLayout layout;
    layout.key = read_difference_list_key(snapshot);
    layout.offset = read_entry_count(snapshot, "filament_slot_offset");
    layout.trailing = read_entry_count(snapshot, "trailing_entry_count");
    // An absent flag means the list is not scoped by slot.
    layout.scoped = snapshot.value("scoped_difference_entries", false);
    return layout;
}

std::uint64_t difference_list_length(const DifferenceListLayout& layout, std::uint64_t slot_count) {
    const std::uint64_t frame = layout.offset + layout.trailing;
    // The check is written as a subtraction so that `frame + slot_count` cannot wrap past 64 bits.
    if (slot_count > std::numeric_limits<std::uint64_t>::max() - frame) throw_difference_list_mismatch();
    return frame + slot_count;
}

void throw_difference_list_mismatch() {
    throw_project_settings_error("filament snapshot difference-list entry count does not match the slot layout");
}

std::vector<std::string> lay_out_difference_entries(std::vector<std::string> entries, std::uint64_t expected) {
    // An empty list counts as absent and becomes `expected` empty entries; any other length must
    // match exactly.
    if (entries.empty()) {
        entries.assign(expected, std::string());
    } else if (entries.size() != expected) {
        throw_difference_list_mismatch();
    }
    return entries;
}

KeySet difference_entry_keys(const json& entry) {
    const std::set<std::string> keys = split_key_list(json_value_text(entry));
    return KeySet(keys.begin(), keys.end());
}

void add_difference_entry_keys(json& entry, const KeySet& added) {
    KeySet keys = difference_entry_keys(entry);
    // Keys already present collapse in the set, so adding keys twice leaves the text unchanged.
    keys.insert(added.begin(), added.end());
    entry = join_key_set(keys);
}

json read_slot_difference_list(const json& project, const DifferenceListLayout& layout) {
    const std::string_view key = layout.key;
    const std::uint64_t offset = layout.offset;
    const std::uint64_t trailing = layout.trailing;
    const json list = difference_list_as_stored(project, key);
    const std::uint64_t expected = protocol_length(project, offset, trailing);
    // A stored list of two or more entries is used only when it already has the full protocol
    // length.
    if (list.size() > 1) {
        if (list.size() == expected) return list;
        throw_project_settings_error("source project " + std::string(key) +
                                     " count does not match its declared filament-slot protocol");
    }
    // `expected` was built from this slot count, so the subtraction gives it back.
    const std::uint64_t slots = expected - offset - trailing;
    // A single entry is copied into every slot entry, so the slot count is capped first.
    if (!list.empty()) check_slot_count(slots, "source project", "filament slots");
    json spread = json::array();
    spread.get_ref<json::array_t&>().assign(expected, json(""));
    if (list.empty()) return spread;

    // A single entry holds keys for the whole project. Process keys go to head entry 0, keys that
    // is_material_setting_key accepts go to every slot entry, and the machine key goes to the last
    // entry.
    KeySet machine, material, process;
    for (const std::string& entry_key : difference_entry_keys(list.front())) {
        if (entry_key == machine_key) {
            machine.insert(entry_key);
        } else if (is_material_setting_key(entry_key)) {
            material.insert(entry_key);
        } else {
            process.insert(entry_key);
        }
    }
    // With no head entries the process keys are dropped, and with no tail entries the machine key
    // is dropped.
    if (offset > 0) spread[0] = join_key_set(process);
    const std::string material_text = join_key_set(material);
    for (std::uint64_t slot = 0; slot < slots; ++slot) spread[offset + slot] = material_text;
    if (trailing > 0) spread[expected - 1] = join_key_set(machine);
    return spread;
}

void record_difference_keys(json& project, const KeySet& changed_keys, const DifferenceListLayout& layout) {
    const std::string_view key = layout.key;
    const std::uint64_t offset = layout.offset;
    const bool scoped = layout.scoped;
    // A scoped list is widened first, so it comes back either empty or with the full protocol
    // length.
    json list = scoped ? read_slot_difference_list(project, layout) : difference_list_as_stored(project, key);
    // With nothing to record, an existing member is reset to an empty array and an absent one
    // stays absent. Otherwise the list starts with one empty head entry.
    if (list.empty()) {
        if (changed_keys.empty()) {
            if (project.contains(key)) project[std::string(key)] = std::move(list);
            return;
        }
        list.push_back("");
    }
    const std::uint64_t slots = project_slot_count(project);
    // Material keys go to the slot entries only when the list has its full per-slot length.
    // Otherwise every changed key lands in entry 0.
    const bool slot_scoped = scoped && list.size() == protocol_length(project, offset, layout.trailing);
    KeySet head = difference_entry_keys(list.front());
    KeySet material;
    for (const std::string& changed : changed_keys) {
        if (slot_scoped && is_material_setting_key(changed)) {
            material.insert(changed);
        } else {
            head.insert(changed);
        }
    }
    if (!material.empty()) {
        // Slots mostly hold equal entries: an entry equal to the one before takes its result.
        json earlier;
        json result;
        for (std::uint64_t slot = 0; slot < slots; ++slot) {
            json& entry = list[offset + slot];
            if (slot != 0 && entry == earlier) {
                entry = result;
                continue;
            }
            earlier = entry;
            add_difference_entry_keys(entry, material);
            result = entry;
        }
    }
    // Entry 0 takes the head keys read from the list before the slot loop ran.
    list[0] = join_key_set(head);
    project[std::string(key)] = std::move(list);
}

void copy_difference_list_frame(const json& from, json& to, const DifferenceListLayout& layout) {
    // Head entries are copied by index and tail entries are aligned to each list's end, so lists
    // with different slot counts share one frame.
    for (std::uint64_t i = 0; i < layout.offset; ++i) to.at(i) = from.at(i);
    const std::uint64_t tail = layout.trailing;
    // "size - tail + j" would wrap round to a valid index on a list shorter than its tail.
    if (from.size() < tail || to.size() < tail) throw_difference_list_mismatch();
    const std::uint64_t from_start = from.size() - tail;
    const std::uint64_t to_start = to.size() - tail;
    for (std::uint64_t j = 0; j < tail; ++j) to.at(to_start + j) = from.at(from_start + j);
}

std::optional<DifferenceListFrame> difference_list_frame(const std::vector<std::string>& entries,
                                                         const DifferenceListLayout& layout, std::uint64_t slot_count) {
    // The result is nullopt unless the length is exactly head plus slots plus tail.
    if (entries.size() != layout.offset + slot_count + layout.trailing) return std::nullopt;
    DifferenceListFrame frame;
    frame.head.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(layout.offset));
    frame.tail.assign(entries.end() - static_cast<std::ptrdiff_t>(layout.trailing), entries.end());
    return frame;
}

json rebuild_difference_entries(const std::vector<std::string>& source, const DifferenceListLayout& layout,
                                const DifferenceEntryPlan& plan, const std::vector<KeySet>& changes,
                                const KeySlotPlans& key_plans, const KeySet& slot_keys) {
    // Each source slot's entry is split into keys at most once, and only the first time it is
    // needed.
    std::vector<std::optional<std::set<std::string>>> entry_keys(plan.source_slot_count);
    const auto keys_of = [&](std::uint64_t slot) -> const std::set<std::string>& {
        if (!entry_keys[slot]) entry_keys[slot] = split_key_list(source.at(layout.offset + slot));
        return *entry_keys[slot];
    };
    const std::uint64_t output_slot_count = plan.kept.size();
    json::array_t rebuilt;
    rebuilt.reserve(difference_list_length(layout, output_slot_count));
    for (std::uint64_t h = 0; h < layout.offset; ++h) rebuilt.emplace_back(source.at(h));
    for (std::uint64_t i = 0; i < output_slot_count; ++i) {
        const KeySet& changed = changes.at(i);
        // A kept output slot i keeps source slot i's entry. With no changes its text is copied as
        // it stands.
        if (plan.kept[i]) {
            if (changed.empty()) {
                rebuilt.emplace_back(source.at(layout.offset + i));
                continue;
            }
            const std::set<std::string>& own = keys_of(i);
            KeySet keys(own.begin(), own.end());
            keys.insert(changed.begin(), changed.end());
            rebuilt.emplace_back(join_key_set(keys));
            continue;
        }
        // A slot that is not kept starts from its changed keys, then gathers the keys that travel
        // from each source slot feeding it.
        KeySet keys = changed;
        for (const std::uint64_t slot : contributing_slots(key_plans, i, plan.source_slot_count)) {
            for (const std::string& key : keys_of(slot)) {
                if (key_travels(key, slot, i, key_plans, slot_keys)) keys.insert(key);
            }
        }
        rebuilt.emplace_back(join_key_set(keys));
    }
    // The tail is read after all of the source's slots, whatever the output slot count is.
    const std::uint64_t tail = layout.offset + plan.source_slot_count;
    for (std::uint64_t j = 0; j < layout.trailing; ++j) rebuilt.emplace_back(source.at(tail + j));
    return rebuilt;
}

}  // namespace zorvik
