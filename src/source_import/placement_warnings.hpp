#pragma once

#include <optional>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// [] or [code]: the trimmed warning_code of a placement object that asks for manual
// adjustment. A missing, invalid or non-object text gives [].
json read_placement_warning_codes(std::optional<std::string_view> placement_json);

}  // namespace zorvik
