#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// The per-plate coordinate texts of `key`: empty when the member is absent; otherwise
// every element must be a finite decimal text (copied unchanged).
std::vector<json> read_coordinate_array(const json& project, const std::string& key);

// Shortest round-trip decimal text of a finite value, always positional (never an
// exponent); a negative zero, or any zero with `negative_zero`, is written "-0".
std::string format_wipe_tower_number(double value, bool negative_zero);

// Items joined with ";", written only between non-empty output.
std::string join_strings_semicolon(const std::vector<std::string_view>& items);

}  // namespace zorvik
