#pragma once

#include <nlohmann/json.hpp>

namespace zorvik {

// The one PrusaSlicer 3 version this module reads and writes.
inline constexpr char prusa3_application_version[] = "3.0.0-alpha12";

// The eight targets this module is built for, in their fixed order; lives for the process.
const nlohmann::json& builtin_target_list();

}  // namespace zorvik
