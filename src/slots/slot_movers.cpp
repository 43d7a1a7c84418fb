/*
 * Builds an output project's per-slot values from one or more source projects, following a
 * SlotSupplyPlan that lists the source slots supplying each output slot. gather_slot_groups copies
 * each slot's group from per-slot arrays, and gather_square_matrix fills slot-pair matrices cell
 * by cell. The inherits and difference-list gathers also carry over those lists' head and tail
 * entries. Sources are read lazily through the read structs' callbacks and cached for one gather;
 * disagreeing suppliers go to the conflict hooks, and unsupplied slots take fallback values. The
 * matrix merge relies on supplier lists ascending by source, which add_plan_source keeps.
 */
#include "slots/slots.hpp"

#include <string>
#include <utility>

#include "slots/compact_matrix.hpp"
#include "slots/difference_list.hpp"

namespace zorvik {
namespace {

// Entries [first, end) of a source array that one slot owns.
struct GroupRange {
    std::size_t first = 0;
    std::size_t end = 0;
};

GroupRange whole_group_range(const SlotGroups& groups, std::uint64_t slot) {
    // A shared source has one entry that serves every slot, so every slot reads entry 0 alone.
    if (groups.shared) return {0, 1};
    if (!groups.starts.empty()) {
        // With starts [0,3,4] over 6 entries, slot 1 spans [3,4) and slot 2 runs [4,6) to the
        // array's end. starts.at throws for a slot past the list.
        const std::size_t end = slot + 1 < groups.starts.size() ? groups.starts[slot + 1] : groups.values->size();
        return {groups.starts.at(slot), end};
    }
    // For even groups, slot 2 of width 3 spans [6,9).
    return {slot * groups.width, slot * groups.width + groups.width};
}

GroupRange group_range(const SlotGroups& groups, std::uint64_t slot) {
    GroupRange range = whole_group_range(groups, slot);
    // taken trims from the front only when it is shorter than the group: taken 1 turns [6,9) into
    // [6,7). A taken value at or above the group size leaves the group whole.
    if (groups.taken != 0 && groups.taken < range.end - range.first) range.end = range.first + groups.taken;
    return range;
}

bool same_entries(const json& a, GroupRange ra, const json& b, GroupRange rb) {
    // Ranges of different lengths never match, so the loop compares only equal-length ranges.
    if (ra.end - ra.first != rb.end - rb.first) return false;
    for (std::size_t i = 0; i < ra.end - ra.first; ++i) {
        if (a.at(ra.first + i) != b.at(rb.first + i)) return false;
    }
    return true;
}

// What an output slot holds once its suppliers were read: a group of a source array, or values
// the read rewrote.
struct HeldGroup {
    const json* values = nullptr;
    GroupRange range;
    // adjusted is set only when the read has an adjust hook, and it then replaces the source range
    // in the output.
    std::optional<json::array_t> adjusted;
    // The source that gave this group; conflict receives it as the first supplier.
    std::size_t supplier = 0;
};

// One source's blocks as the gather holds them: a compact matrix's cells are read through its
// distinct values (the shape checks before the gather bound every index of a block).
struct HeldBlocks {
    MatrixBlocks blocks;
    std::vector<json> distinct;
    std::vector<std::uint32_t> cells;
};

HeldBlocks held_blocks(const MatrixBlocks& blocks) {
    HeldBlocks held{blocks, {}, {}};
    // Only a compact matrix has its distinct values and cell indexes decoded; a plain array is
    // indexed directly.
    if (blocks.values != nullptr && is_compact_matrix(*blocks.values)) {
        held.distinct = compact_matrix_values(*blocks.values);
        held.cells = compact_matrix_cells(*blocks.values);
    }
    return held;
}

// Cell (a, b) of block t.
const json& block_cell(const HeldBlocks& held, std::uint64_t a, std::uint64_t b, std::uint64_t t) {
    const MatrixBlocks& from = held.blocks;
    // Blocks follow one another and each is row-major. With slots 3, cell (1,2) of block 1 sits at
    // 3*(1*3+1)+2 = 14.
    const std::size_t index = from.slots * (t * from.slots + a) + b;
    if (is_compact_matrix(*from.values)) return held.distinct.at(held.cells.at(index));
    return from.values->at(index);
}

}  // namespace

SlotSupplyPlan one_source_plan(std::uint64_t source_slot_count, const std::vector<std::optional<std::uint64_t>>& slots) {
    SlotSupplyPlan plan;
    // Sized to the output slot count up front, because add_plan_source indexes suppliers with
    // at().
    plan.suppliers.resize(slots.size());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> mappings;
    mappings.reserve(slots.size());
    for (std::uint64_t output = 0; output < slots.size(); ++output) {
        // An output slot without a source slot gets no supplier and is left to the fallback.
        if (slots[output]) mappings.emplace_back(*slots[output], output);
    }
    add_plan_source(plan, source_slot_count, std::move(mappings));
    return plan;
}

void add_plan_source(SlotSupplyPlan& plan, std::uint64_t slot_count,
                     std::vector<std::pair<std::uint64_t, std::uint64_t>> mappings) {
    // The new source's index is its position in source_slot_counts. Calling this once per source
    // therefore appends to every supplier list in ascending source order.
    const std::size_t source = plan.source_slot_counts.size();
    plan.source_slot_counts.push_back(slot_count);
    // at() throws for an output slot beyond the plan's output count.
    for (const auto& [slot, output] : mappings) plan.suppliers.at(output).push_back({source, slot});
    plan.mappings.push_back(std::move(mappings));
}

json gather_slot_groups(const SlotSupplyPlan& plan, const SlotGroupRead& read) {
    const std::uint64_t outputs = plan.suppliers.size();
    // Caches each source: its groups are requested once, with the output slot that first consulted
    // it.
    std::vector<std::optional<SlotGroups>> sources(plan.source_slot_counts.size());
    std::vector<std::optional<HeldGroup>> held(outputs);
    for (std::uint64_t output = 0; output < outputs; ++output) {
        for (const SourceSlot& supplier : plan.suppliers[output]) {
            std::optional<SlotGroups>& groups = sources[supplier.source];
            if (!groups) groups = read.source_groups(supplier.source, output);
            // A source that does not supply the key adds nothing; another supplier or the fallback
            // may still fill this output slot.
            if (groups->values == nullptr) continue;
            HeldGroup group{groups->values, group_range(*groups, supplier.slot), std::nullopt, supplier.source};
            if (read.adjust) {
                json::array_t values;
                // The values are copied out so the hook can rewrite them without touching the
                // source array.
                values.reserve(group.range.end - group.range.first);
                for (std::size_t i = group.range.first; i < group.range.end; ++i) values.push_back(groups->values->at(i));
                read.adjust(output, supplier, values);
                group.adjusted = std::move(values);
            }
            std::optional<HeldGroup>& slot = held[output];
            // The first supplier that has values becomes the held group; later suppliers are only
            // compared with it.
            if (!slot) {
                slot = std::move(group);
                continue;
            }
            // When entries become slot numbers, the copied values are never written, so
            // differences are not checked.
            if (read.number_slots) continue;
            // Compares adjusted values when both sides have them, otherwise the raw source ranges.
            const bool same = group.adjusted && slot->adjusted
                                  ? *group.adjusted == *slot->adjusted
                                  : same_entries(*slot->values, slot->range, *group.values, group.range);
            // Reports the held group's source and the disagreeing one. The first supplier's values
            // are still the ones written.
            if (!same && read.conflict) read.conflict(output, slot->supplier, supplier.source);
        }
    }
    std::optional<SlotGroups> fallback;
    for (std::uint64_t output = 0; output < outputs; ++output) {
        if (held[output] || !read.fallback_groups) continue;
        // The fallback is read at most once, and only if some output slot lacks a supplier. It is
        // laid out for the output slots, so its groups are looked up by output index.
        if (!fallback) fallback = read.fallback_groups();
        held[output] = HeldGroup{fallback->values, group_range(*fallback, output), std::nullopt, 0};
    }
    json::array_t gathered;
    std::size_t total = 0;
    for (const std::optional<HeldGroup>& group : held) {
        // The first pass sums the entry counts so gathered can be reserved exactly.
        if (group) total += group->adjusted ? group->adjusted->size() : group->range.end - group->range.first;
    }
    gathered.reserve(total);
    for (std::uint64_t output = 0; output < outputs; ++output) {
        // An output slot with neither a supplier nor a fallback adds no entries, so the groups
        // after it move forward.
        if (!held[output]) continue;
        HeldGroup& group = *held[output];
        if (read.number_slots) {
            const std::size_t count = group.adjusted ? group.adjusted->size() : group.range.end - group.range.first;
            // Each entry becomes the one-based output number: a group of 2 entries at output 0
            // gives "1","1".
            gathered.insert(gathered.end(), count, json(std::to_string(output + 1)));
        } else if (group.adjusted) {
            // Moving out of adjusted is possible because held is not read after this loop.
            for (json& value : *group.adjusted) gathered.push_back(std::move(value));
        } else {
            for (std::size_t i = group.range.first; i < group.range.end; ++i) gathered.push_back(group.values->at(i));
        }
    }
    return gathered;
}

json gather_square_matrix(const SlotSupplyPlan& plan, const SquareMatrixRead& read) {
    // n is the output slot count; the result holds blocks of n x n cells.
    const std::uint64_t n = plan.suppliers.size();
    std::vector<std::optional<HeldBlocks>> sources(plan.source_slot_counts.size());
    std::optional<HeldBlocks> fallback;
    // Each cell points at the value it takes (null: none), which outlives the gather.
    std::vector<const json*> gathered;
    std::uint64_t blocks = 0;
    const auto size_result = [&](std::uint64_t count) {
        // Each block is n x n cells, so the count is bounded before anything is allocated.
        if (!gathered.empty() || n == 0) return;
        // With an empty member name the cap is not checked.
        if (!read.block_cap_member.empty()) check_slot_count(count, read.block_cap_member, "variants");
        blocks = count;
        gathered.resize(blocks * n * n);
    };
    const auto copy_cell = [&](const HeldBlocks& from, std::uint64_t a, std::uint64_t b, std::uint64_t row,
                               std::uint64_t column) {
        // Copies cell (a, b) of each block, up to the smaller of the source's and the result's
        // block counts.
        for (std::uint64_t t = 0; t < from.blocks.blocks && t < blocks; ++t) {
            gathered.at(t * n * n + row * n + column) = &block_cell(from, a, b, t);
        }
    };
    for (std::uint64_t row = 0; row < n; ++row) {
        for (std::uint64_t column = 0; column < n; ++column) {
            // The sources supplying both slots, in source order: both supplier lists ascend.
            const std::vector<SourceSlot>& rows = plan.suppliers[row];
            const std::vector<SourceSlot>& columns = plan.suppliers[column];
            std::optional<std::pair<std::size_t, std::pair<std::uint64_t, std::uint64_t>>> previous;
            // Merges the two ascending supplier lists by advancing the lower source at each step.
            // A source found in both gives the cell at its row slot a and column slot b.
            for (std::size_t r = 0, c = 0; r < rows.size() && c < columns.size();) {
                if (rows[r].source < columns[c].source) {
                    ++r;
                    continue;
                }
                if (columns[c].source < rows[r].source) {
                    ++c;
                    continue;
                }
                const std::size_t source = rows[r].source;
                const std::uint64_t a = rows[r].slot;
                const std::uint64_t b = columns[c].slot;
                ++r;
                ++c;
                std::optional<HeldBlocks>& from = sources[source];
                if (!from) from = held_blocks(read.source_blocks(source));
                // A skipped source never becomes previous, so conflicts compare only sources that
                // hold the key.
                if (from->blocks.values == nullptr) continue;
                size_result(from->blocks.blocks);
                if (previous) {
                    const HeldBlocks& earlier = *sources[previous->first];
                    const auto [pa, pb] = previous->second;
                    // Stops at the first block that differs, so each pair of sources reports at
                    // most one conflict per cell.
                    for (std::uint64_t t = 0; t < from->blocks.blocks; ++t) {
                        const json& mine = block_cell(*from, a, b, t);
                        const json& theirs = block_cell(earlier, pa, pb, t);
                        if (mine != theirs) {
                            if (read.conflict) read.conflict(row, column, previous->first, source);
                            break;
                        }
                    }
                }
                // Two different output slots taking the same source slot would copy that slot's
                // diagonal cell (a, a). When repeated_pair_cell is set, it replaces that cell in
                // every block.
                if (row != column && a == b && !read.repeated_pair_cell.is_null()) {
                    for (std::uint64_t t = 0; t < blocks; ++t) gathered.at(t * n * n + row * n + column) = &read.repeated_pair_cell;
                } else {
                    copy_cell(*from, a, b, row, column);
                }
                // A later source overwrites the cell, and previous keeps it for the next
                // comparison.
                previous = {source, {a, b}};
            }
            // The fallback applies per cell, only when no source holding the key supplied both row
            // and column. It is read at the output's own (row, column).
            if (previous || !read.fallback_blocks) continue;
            if (!fallback) fallback = held_blocks(read.fallback_blocks());
            size_result(fallback->blocks.blocks);
            copy_cell(*fallback, row, column, row, column);
        }
    }
    return matrix_of_cells(gathered, read.form);
}

json gather_inherits_group(const SlotSupplyPlan& plan, const std::vector<const json*>& groups, const json& frame) {
    json::array_t gathered;
    gathered.reserve(plan.suppliers.size() + 2);
    gathered.push_back(frame.at(0));
    for (const std::vector<SourceSlot>& suppliers : plan.suppliers) {
        // An output slot whose suppliers hold no group gets the empty text.
        json parent = "";
        for (const SourceSlot& supplier : suppliers) {
            const json* group = groups.at(supplier.source);
            if (group == nullptr) continue;
            // Entry 0 of each group is its head, so slot k's parent is at k + 1. Only the first
            // supplier with a group is used; later ones are neither read nor compared.
            parent = group->at(supplier.slot + 1);
            break;
        }
        gathered.push_back(std::move(parent));
    }
    gathered.push_back(frame.at(frame.size() - 1));
    return gathered;
}

json gather_difference_entries(const SlotSupplyPlan& plan, const DifferenceEntryRead& read) {
    const std::uint64_t outputs = plan.suppliers.size();
    // keys is used only in key-set mode, and entries only in plain mode.
    std::vector<std::optional<KeySet>> keys(outputs);
    std::vector<const json*> entries(outputs, nullptr);
    const json* first = nullptr;
    for (std::size_t source = 0; source < plan.mappings.size(); ++source) {
        // Every source list is read in source order, even for a source with no mappings, so
        // source_list's checks run for each one.
        const json& list = read.source_list(source);
        if (source == 0) first = &list;
        for (const auto& [slot, output] : plan.mappings[source]) {
            // The offset skips the head entries, so slot k's entry is at offset + k.
            const json& entry = list.at(read.layout.offset + slot);
            if (!read.as_key_sets) {
                // In plain mode the first source's entry wins; later entries are neither compared
                // nor reported.
                if (entries.at(output) == nullptr) entries[output] = &entry;
                continue;
            }
            KeySet own = difference_entry_keys(entry);
            std::optional<KeySet>& held = keys.at(output);
            // Each key set replaces the held one after the comparison, so with three sources the
            // third is compared with the second, not the first.
            if (held && *held != own && read.conflict) read.conflict(output);
            held = std::move(own);
        }
    }
    json::array_t gathered;
    // With no sources at all, the result is an empty array with no head or tail.
    if (first == nullptr) return gathered;
    gathered.reserve(read.layout.offset + outputs + read.layout.trailing);
    for (std::uint64_t h = 0; h < read.layout.offset; ++h) gathered.push_back(first->at(h));
    for (std::uint64_t output = 0; output < outputs; ++output) {
        if (!read.as_key_sets) {
            gathered.push_back(entries[output] != nullptr ? *entries[output] : json(""));
            continue;
        }
        // An output slot that no source mapped starts from an empty set before the added keys.
        KeySet slot_keys = keys[output].value_or(KeySet{});
        if (read.added != nullptr) slot_keys.insert(read.added->at(output).begin(), read.added->at(output).end());
        gathered.emplace_back(join_key_set(slot_keys));
    }
    // The tail follows the first source's slot entries. With offset 1 and 4 source slots, the
    // trailing entries are taken from index 5.
    const std::uint64_t tail = read.layout.offset + plan.source_slot_counts.at(0);
    for (std::uint64_t j = 0; j < read.layout.trailing; ++j) gathered.push_back(first->at(tail + j));
    return gathered;
}

}  // namespace zorvik
