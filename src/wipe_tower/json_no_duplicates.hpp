#pragma once

#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Strict parse of one JSON value (BOM accepted, nesting capped). Library errors become
// WipeTowerError "invalid JSON: ..."; with `reject_duplicates`, a key repeated inside one
// object becomes "duplicate JSON field: " + the last repeated key, after the whole parse.
json parse_json_no_duplicates(std::string_view text, bool reject_duplicates);

}  // namespace zorvik
