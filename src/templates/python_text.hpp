#pragma once

#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Template options are read the way the host interpreter would see them: None/True/False
// spelled out, truth by the interpreter's rule, everything else as compact JSON.

// False for null, false, zero, "" and empty containers.
bool json_truthy(const json& value);
// "None", "True", "False", a string's own text, else the compact JSON text.
std::string json_python_text(const json& value);
// json_python_text when truthy, else "".
std::string truthy_python_text(const json& value);
// The member (null when absent) as truthy_python_text; the object must be a JSON object.
std::string member_python_text(const json& object, const std::string& key);
// Drops leading and trailing blanks of the C "space" class.
std::string trim_whitespace(std::string_view text);
// False for null and for texts that trim to "", "null" or "None".
bool has_text_value(const json& value);

}  // namespace zorvik
