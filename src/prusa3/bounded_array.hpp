#pragma once

#include <cstddef>
#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// Request arrays whose entries each become an output record (objects, volumes, layer ranges,
// extruder mappings) hold at most this many.
inline constexpr std::size_t max_prusa3_request_entries = 256;

// The array `value`, refused ("PrusaSlicer 3: <member> must not hold more than 256 entries")
// above max_prusa3_request_entries; a value that is not an array is the JSON library's type error.
const json::array_t& read_bounded_array(const json& value, const std::string& member);

}  // namespace zorvik
