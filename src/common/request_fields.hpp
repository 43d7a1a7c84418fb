#pragma once

#include <string_view>

namespace zorvik {

// One of the request's own fields, which keep their meaning whatever the process contract names.
bool is_fixed_request_field(std::string_view key);

// The same for the PrusaSlicer 3 road, whose request carries a few fields of its own and lacks others.
bool is_prusa3_fixed_request_field(std::string_view key);

// A project composed for OrcaSlicer holds its precise outer wall off unless the request sets it; every
// road that composes one (templates, built-in sources, source palettes, automatic bindings) asks here.
inline constexpr char precise_outer_wall_key[] = "precise_outer_wall";
inline constexpr char precise_outer_wall_off[] = "0";
bool turns_off_precise_outer_wall(std::string_view slicer_id);

}  // namespace zorvik
