#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json_parse.hpp"
#include "slots/difference_list.hpp"
#include "slots/slot_keys.hpp"

namespace zorvik {

// Which source slot fills each output slot. A compact plan's output holds exactly these slots; a
// preserving plan overwrites the source's first slots with them and keeps the rest.
struct SlotProjectionPlan {
    std::vector<std::uint64_t> source_slots;
    std::uint64_t source_slot_count = 0;
    bool compact = true;
};

// What the target says about a project's per-slot structures beyond the material keys.
struct SlotStructureRules {
    // A difference list of a foreign length is refused rather than kept where the layout is scoped.
    DifferenceListLayout difference_list;
    // Keys the target's snapshot rules name, with their shape.
    SlotKeyShapes declared_keys;
    // The matrix cell between two different output slots that take one source slot; null keeps
    // the source's (a slot's own "0").
    json repeated_pair_cell;
};

// The first k rows and columns of every whole n x n block of a flat matrix.
json truncate_square_matrix(const json& matrix, std::uint64_t n, std::uint64_t k);

// For every whole n x n block, the rows and then the columns named by `indexes`, in list order.
// Refuses n of 0 and an index not below n.
json project_square_matrix(const json& matrix, std::uint64_t n, const std::vector<std::uint64_t>& indexes);

// Copies every whole e x e block of `matrix` into the first e rows and columns of the matching n x n
// block of `grown` (n not below e): the source's cells between the slots it had; the others stay.
void overlay_square_matrix(json& grown, const json& matrix, std::uint64_t e, std::uint64_t n);

// inherits_group for the output slots: the source's head and tail parents around each output
// slot's parent, the empty text for an output slot without a source slot.
json select_inherits_group(const json& group, const std::vector<std::optional<std::uint64_t>>& slots);

// Moves every per-slot structure of the project onto the plan, reading each from `source` (the
// project as it was, or the project itself: each key is read only before it is replaced): the per-slot arrays group by group (material keys, the extruder-change keys,
// the flush vector and every key the rules declare), the flush matrix (and declared matrix keys)
// row and column, inherits_group between its head and tail, the difference list's slot entries
// between its head and tail entries, and slot-index keys, which number the output slots. Output
// slots the source never had lose the flush vector and matrix, which the flush defaults rebuild.
// The one-source case of the slot movers: each output slot has exactly one supplier.
void apply_slot_plan(json& project, const json& source, const SlotProjectionPlan& plan,
                     const SlotStructureRules& rules);

}  // namespace zorvik
