#pragma once

#include <cstdint>

#include "common/json_parse.hpp"
#include "source_materials/slot_arrays.hpp"

namespace zorvik {

// The compact projection without a slot selection: matrices and grouped filament arrays keep
// their first n slots, other per-slot arrays take the default source slot's value n times. The
// keys the target's snapshot rules declare count as per-slot (or matrix) keys too.
void compact_project_arrays(json& project, const json& source_snapshot, std::uint64_t n,
                            const SlotKeyShapes& declared_keys = {});

}  // namespace zorvik
