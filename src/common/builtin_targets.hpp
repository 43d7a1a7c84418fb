#pragma once

#include <nlohmann/json.hpp>

namespace zorvik {

// The eight targets this module is built for, in their fixed order; lives for the process.
const nlohmann::json& builtin_target_list();

}  // namespace zorvik
