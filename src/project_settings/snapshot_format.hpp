#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "slots/slots.hpp"

namespace zorvik {

// The package dialect's filament_snapshot object.
const json& require_filament_snapshot(const json& package_dialect);

// The project's list as texts (empty texts allowed); empty when the project lacks the key.
std::vector<std::string> read_project_difference_list(const json& project, const std::string& key);

// The pieces of an entry between ";" as written, untrimmed, empty pieces dropped; they view `entry`.
std::vector<std::string_view> untrimmed_keys(std::string_view entry);

}  // namespace zorvik
