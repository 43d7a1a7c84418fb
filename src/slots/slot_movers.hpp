#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/json_parse.hpp"
#include "common/key_set.hpp"
#include "slots/compact_matrix.hpp"
#include "slots/difference_list.hpp"

namespace zorvik {

// One slot of one source project: the source's position in the plan and the slot's index in it.
struct SourceSlot {
    std::size_t source = 0;
    std::uint64_t slot = 0;
};

// Which source slots fill each output slot, read from one or several source projects. Several
// sources may supply one output slot (their values must then agree); an output slot that none
// supplies takes a fallback's values, laid out for the output slots.
struct SlotSupplyPlan {
    std::vector<std::uint64_t> source_slot_counts;
    // Per output slot, every source slot supplying it, in ascending source order.
    std::vector<std::vector<SourceSlot>> suppliers;
    // Per source, its (source slot, output slot) pairs in the order the source names them.
    std::vector<std::vector<std::pair<std::uint64_t, std::uint64_t>>> mappings;
};

// A plan of one source: output slot i takes source slot slots[i], or nothing where it has none.
SlotSupplyPlan one_source_plan(std::uint64_t source_slot_count, const std::vector<std::optional<std::uint64_t>>& slots);

// Adds a source with its (source slot, output slot) pairs; sources are added in ascending order.
void add_plan_source(SlotSupplyPlan& plan, std::uint64_t slot_count,
                     std::vector<std::pair<std::uint64_t, std::uint64_t>> mappings);

// Where each slot's entries lie in one source's per-slot array.
struct SlotGroups {
    const json* values = nullptr;  // null: the source does not supply the key
    std::uint64_t width = 1;       // entries per slot
    bool shared = false;           // one group serves every slot (an array of one entry)
    // Uneven groups: each slot's first entry, the last group running to the array's end.
    std::vector<std::size_t> starts;
    // Entries taken from the front of each slot's group (0: the whole group): a slot saved once
    // per extruder variant gives only its first variant.
    std::uint64_t taken = 0;
};

// How one per-slot key is read. The hooks may refuse by throwing; each source is read once, when
// it is first consulted for an output slot, so a source no output slot consults is never checked.
struct SlotGroupRead {
    std::function<SlotGroups(std::size_t source, std::uint64_t output)> source_groups;
    // Read at the first output slot no source supplied, after every supplier was consulted.
    std::function<SlotGroups()> fallback_groups;
    // Rewrites a supplier's values before they are compared (may be empty).
    std::function<void(std::uint64_t output, const SourceSlot& supplier, json::array_t& values)> adjust;
    // Called when a supplier's values differ from those of the output slot's first supplier.
    std::function<void(std::uint64_t output, std::size_t first, std::size_t other)> conflict;
    // Each entry becomes its output slot's number ("1", "2", ...) instead of a copied value.
    bool number_slots = false;
};

// The per-slot array of the output slots, group by group in output slot order.
json gather_slot_groups(const SlotSupplyPlan& plan, const SlotGroupRead& read);

// One source's slot-pair matrix: `blocks` blocks of slots x slots cells.
struct MatrixBlocks {
    const json* values = nullptr;  // null: the source does not supply the key; may be a compact matrix
    std::uint64_t slots = 0;
    std::uint64_t blocks = 0;
};

// How a slot-pair matrix is read. Cell (row, column) comes from every source supplying both slots,
// in source order; a cell no source holds takes the fallback's cell (row, column).
struct SquareMatrixRead {
    std::function<MatrixBlocks(std::size_t source)> source_blocks;
    std::function<MatrixBlocks()> fallback_blocks;
    // Called when a source's cell differs from the one the previous source gave.
    std::function<void(std::uint64_t row, std::uint64_t column, std::size_t previous, std::size_t source)> conflict;
    // Names the member in the refusal of more than 256 blocks; empty where the input bounds them.
    std::string block_cap_member;
    // Cell between two different output slots that take one slot of one source; null keeps the source's.
    json repeated_pair_cell;
    // A matrix of texts only comes back compact when asked; any other stays an array.
    MatrixForm form = MatrixForm::array;
};

// The output slots' matrix; an empty array when no cell was read.
json gather_square_matrix(const SlotSupplyPlan& plan, const SquareMatrixRead& read);

// inherits_group for the output slots: the head and tail of `frame`, and per output slot the
// parent its first supplier holds (groups[source], one parent per slot between head and tail) or
// the empty text where no supplier holds one.
json gather_inherits_group(const SlotSupplyPlan& plan, const std::vector<const json*>& groups, const json& frame);

// How a difference list is read: `offset` head entries, one entry per slot, `trailing` tail entries.
struct DifferenceEntryRead {
    DifferenceListLayout layout;
    // Each source's list, read (and checked) in source order before its slot entries are taken.
    std::function<const json&(std::size_t source)> source_list;
    // Entries compared and written as sorted key sets, each output slot's with `added` keys.
    bool as_key_sets = false;
    const std::vector<KeySet>* added = nullptr;
    // Called when a source's key set for an output slot differs from an earlier source's.
    std::function<void(std::uint64_t output)> conflict;
};

// The first source's head entries, one entry per output slot, the first source's tail entries.
json gather_difference_entries(const SlotSupplyPlan& plan, const DifferenceEntryRead& read);

}  // namespace zorvik
