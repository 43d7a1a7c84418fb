#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// True when `source` is a well-formed version and at least `current` (a malformed or absent
// current version is always exceeded). Components compare as whole numbers of any length.
bool compare_dotted_versions(const json& current, std::string_view source);

}  // namespace zorvik
