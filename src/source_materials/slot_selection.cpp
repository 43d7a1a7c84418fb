#include "source_materials/slot_selection.hpp"

#include <vector>

#include "project_settings/input_readers.hpp"
#include "project_settings/slot_plan.hpp"
#include "source_materials/flush_volumes.hpp"
#include "source_materials/slot_arrays.hpp"
#include "slots/variant_reduction.hpp"

namespace zorvik {
namespace {

using Selection = std::vector<std::uint64_t>;

Selection build_selection(const json& source_snapshot, const json& request, std::uint64_t n, std::uint64_t e,
                          bool compact) {
    const auto explicit_slots = request.find("filament_source_slots");
    const bool has_explicit = explicit_slots != request.end();
    if (has_explicit && (!explicit_slots->is_array() || explicit_slots->size() != n)) {
        throw_project_settings_error("filament_source_slots must match the requested source material slots");
    }
    if (!compact && e < n) {
        throw_project_settings_error("preserve source material mode cannot add slots beyond the imported project");
    }
    // With fewer source slots than output slots every output slot takes one source slot.
    const bool one_default = compact && e < n;
    const std::uint64_t shared_default = one_default ? default_source_slot(source_snapshot) : 0;
    Selection selection;
    selection.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        std::uint64_t choice = one_default ? shared_default : i;
        if (has_explicit && !(*explicit_slots)[i].is_null()) {
            const json& slot = (*explicit_slots)[i];
            if (!slot.is_number_unsigned()) {
                throw_project_settings_error("filament_source_slots entries must be unsigned source indices or null");
            }
            choice = slot.get<std::uint64_t>();
        }
        if (choice >= e) throw_project_settings_error("source material slot is outside the imported project");
        selection.push_back(choice);
    }
    return selection;
}

// Head entries, one entry per selected slot, tail entries.
void project_difference_list(json& list, const json& source_list, const Selection& selection, std::uint64_t offset,
                             std::uint64_t e, std::uint64_t trailing, bool compact) {
    if (!compact) {
        for (std::uint64_t i = 0; i < selection.size(); ++i) list.at(offset + i) = source_list.at(offset + selection[i]);
        return;
    }
    json projected = json::array();
    for (std::uint64_t i = 0; i < offset; ++i) projected.push_back(source_list.at(i));
    for (const std::uint64_t slot : selection) projected.push_back(source_list.at(offset + slot));
    for (std::uint64_t i = 0; i < trailing; ++i) projected.push_back(source_list.at(offset + e + i));
    list = std::move(projected);
}

// The source slot of every matrix row and column: the selection, and in a preserving layout the
// untouched slots after it, so flush volumes follow the materials that moved.
Selection matrix_slots(const Selection& selection, std::uint64_t e, bool compact) {
    Selection slots = selection;
    if (!compact) {
        for (std::uint64_t slot = selection.size(); slot < e; ++slot) slots.push_back(slot);
    }
    return slots;
}

// Cells between two different rows that take one source slot get the given value.
void fill_repeated_pairs(json& matrix, const Selection& slots, const json& cell) {
    const std::uint64_t s = slots.size();
    if (cell.is_null() || s == 0) return;
    for (std::uint64_t block = 0; block + s * s <= matrix.size(); block += s * s) {
        for (std::uint64_t row = 0; row < s; ++row) {
            for (std::uint64_t column = 0; column < s; ++column) {
                if (row != column && slots[row] == slots[column]) matrix[block + row * s + column] = cell;
            }
        }
    }
}

void project_inherits_group(json& group, const json& source_group, const Selection& selection, bool compact) {
    if (!compact) {
        for (std::uint64_t i = 0; i < selection.size(); ++i) group.at(i + 1) = source_group.at(selection[i] + 1);
        return;
    }
    json projected = json::array();
    projected.push_back(source_group.at(0));
    for (const std::uint64_t slot : selection) projected.push_back(source_group.at(slot + 1));
    projected.push_back(source_group.at(source_group.size() - 1));
    group = std::move(projected);
}

void project_slot_groups(json& array, const Selection& selection, std::uint64_t group_size, bool compact) {
    if (compact) {
        json projected = json::array();
        for (const std::uint64_t slot : selection) append_array_group(projected, array, slot, group_size, group_size);
        array = std::move(projected);
        return;
    }
    const json before = array;
    for (std::uint64_t i = 0; i < selection.size(); ++i) {
        for (std::uint64_t j = 0; j < group_size; ++j) array[group_size * i + j] = before[group_size * selection[i] + j];
    }
}

}  // namespace

void select_source_slots(json& project, const json& source_snapshot, const json& request, std::uint64_t n,
                         const std::string& difference_list_key, std::uint64_t slot_offset,
                         std::uint64_t trailing_count, bool scoped, const SlotKeyShapes& declared_keys,
                         const json& repeated_pair_cell) {
    const std::uint64_t e = project_slot_count(source_snapshot);
    const bool compact = request.value("filament_slot_mode", std::string("compact")) == "compact";
    const Selection selection = build_selection(source_snapshot, request, n, e, compact);

    for (auto member = project.begin(); member != project.end(); ++member) {
        json& value = member.value();
        if (!value.is_array() || value.empty()) continue;
        const std::string& key = member.key();
        const std::uint64_t length = value.size();
        const auto declared = declared_keys.find(key);
        const bool declared_matrix = declared != declared_keys.end() && declared->second == SlotKeyShape::matrix;
        if (key == difference_list_key) {
            if (length == 1) continue;
            if (length == slot_offset + e + trailing_count) {
                project_difference_list(value, source_snapshot.at(key), selection, slot_offset, e, trailing_count,
                                        compact);
            } else if (scoped) {
                throw_project_settings_error("source project " + key +
                                             " count does not match its declared filament-slot protocol");
            }
        } else if (key == "inherits_group") {
            if (length == e + 2) project_inherits_group(value, source_snapshot.at(key), selection, compact);
        } else if (key == "flush_volumes_matrix" || declared_matrix) {
            // With added slots the matrix is rebuilt below; projecting it first would only
            // multiply its blocks.
            if (e >= n && e > 0 && length % (e * e) == 0) {
                const Selection slots = matrix_slots(selection, e, compact);
                value = project_square_matrix(value, e, slots);
                fill_repeated_pairs(value, slots, repeated_pair_cell);
            }
        } else if (key == "flush_volumes_vector" || is_slot_array_key(key) || declared != declared_keys.end()) {
            if (e == 0 || length % e != 0) continue;
            project_slot_groups(value, selection, length / e, compact);
            // A slot's position number names its own slot, whatever the target's rules declare.
            if (key == "filament_self_index" ||
                (declared != declared_keys.end() && declared->second == SlotKeyShape::slot_index)) {
                number_slot_groups(value, compact ? n : e);
            }
        }
    }
    // Slots the source never had get no copied purge volumes: the flush defaults rebuild them.
    if (compact && e < n) discard_flush_volumes(project);
}

json compact_slot_arrays(const json& project, const json& snapshot_rules) {
    json compacted = project;
    const std::uint64_t kept = project.at("filament_settings_id").size();
    if (kept < project_slot_count(project)) {
        const std::string key = snapshot_rules.at("difference_list_key").get<std::string>();
        const std::uint64_t offset = read_snapshot_slot_number(snapshot_rules, "filament_slot_offset");
        const std::uint64_t trailing = read_snapshot_slot_number(snapshot_rules, "trailing_entry_count");
        const bool scoped = snapshot_rules.value("scoped_difference_entries", false);
        select_source_slots(compacted, project, json{{"filament_slot_mode", "compact"}}, kept, key, offset, trailing,
                            scoped, snapshot_slot_keys(snapshot_rules));
    }
    return compacted;
}

}  // namespace zorvik
