#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// The position of each slot's first entry in an array saved once per extruder variant: entry i of
// filament_self_index names the slot number of entry i, numbers never go back and every slot from
// 1 to `slots` is named. Empty when the index is not so.
std::vector<std::size_t> first_variant_positions(const json& self_index, std::uint64_t slots);

}  // namespace zorvik
