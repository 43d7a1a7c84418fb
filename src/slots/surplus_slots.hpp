#pragma once

#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// A per-slot array that does not fit the slots it is read for fails with
// "project.<key> does not match its declared filament array shape".
[[noreturn]] void throw_slot_array_shape_error(std::string_view key);
// "project.<key> does not match its declared filament matrix shape".
[[noreturn]] void throw_slot_matrix_shape_error(std::string_view key);

// Slicers save some per-slot structures for more slots than the project holds (their default
// four-slot flush block beside one filament): each keeps the entries of the project's own slots,
// counted by filament_settings_id. The flush vector keeps its first load and unload volume pairs and
// a square flush matrix the top-left block (of each nozzle's block); a surplus flush structure that
// does not hold numbers is refused. A one-slot project's per-slot array keeps its first value, or its
// first slot's variant group where filament_self_index names one. A null per-slot value is refused.
void drop_surplus_slot_entries(json& project);

}  // namespace zorvik
