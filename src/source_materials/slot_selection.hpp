#pragma once

#include <cstdint>
#include <string>

#include "common/json_parse.hpp"
#include "slots/slots.hpp"

namespace zorvik {

// Chooses a source slot for each of the n output slots (request filament_source_slots, else
// the default) and moves every per-slot structure of the project onto that selection: in the
// compact layout the project keeps exactly the selected slots, in the preserving layout the
// first n slots are overwritten and the rest stay. The keys the target's snapshot rules declare
// move like the material keys (matrix keys like the flush matrix; slot-index keys are numbered).
// A matrix cell between two different output slots that take one source slot has no source
// value (the source's is a slot's own "0"): it takes `repeated_pair_cell` unless that is null.
void select_source_slots(json& project, const json& source_snapshot, const json& request, std::uint64_t n,
                         const DifferenceListLayout& layout, SlotKeyShapes declared_keys = {},
                         json repeated_pair_cell = json());

}  // namespace zorvik
