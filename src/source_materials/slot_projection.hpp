#pragma once

#include <cstdint>

#include "common/json_parse.hpp"

namespace zorvik {

// The compact projection without a slot selection: matrices and grouped filament arrays keep
// their first n slots, other per-slot arrays take the default source slot's value n times.
void compact_project_arrays(json& project, const json& source_snapshot, std::uint64_t n);

}  // namespace zorvik
