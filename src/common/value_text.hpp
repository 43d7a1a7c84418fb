#pragma once

#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// A JSON string as it is, null as the empty text, anything else as its compact JSON.
std::string json_value_text(const json& value);

// Bytes a to z upper-cased; every other byte kept.
std::string upper_ascii(std::string_view text);

}  // namespace zorvik
