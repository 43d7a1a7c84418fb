#pragma once

#include <cstddef>

#include "common/json_parse.hpp"

namespace zorvik {

// Values that the `copy` operations of one catalog resolution may duplicate in all.
inline constexpr std::size_t max_patch_copied_values = 1000000;

// Applies an RFC 6902 patch to `document` in place, one operation at a time, with the JSON
// library's own errors. Refused before it runs ("PrusaSlicer 3: ..."): an operation that would
// nest the document deeper than max_json_depth, and `copy` operations that would duplicate more
// than `copy_budget` values in all (the budget is spent as they run). A failure leaves the
// document partly patched.
void apply_bounded_json_patch(json& document, json patch, std::size_t& copy_budget);

}  // namespace zorvik
