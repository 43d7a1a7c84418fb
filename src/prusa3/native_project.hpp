#pragma once

#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// The one way PrusaSlicer 3 work reports its own failures: ProjectSettingsError
// "PrusaSlicer 3: " + message, with an empty detail.
[[noreturn]] void throw_prusa3_error(const std::string& message);

// Element 0 of the project's `config_containers` (the JSON library's errors when it is missing,
// not an array or empty).
const json& first_config_container(const json& project);
json& first_config_container(json& project);

}  // namespace zorvik
