#pragma once

#include <string>

#include "bindings/json_parse.hpp"

namespace zorvik {

// A JSON string as it is, null as the empty text, anything else as its compact JSON.
std::string json_value_text(const json& value);

}  // namespace zorvik
