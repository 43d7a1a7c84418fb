#pragma once

#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Whether the module is built for this slicer and version (the built-in list, not the data).
bool is_supported_target(std::string_view slicer_id, std::string_view application_version);

}  // namespace zorvik
