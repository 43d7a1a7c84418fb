#pragma once

#include <filesystem>

#include "common/json_parse.hpp"

namespace zorvik {

// The material resolution of a PrusaSlicer 3 request against the catalog configuration of its
// machine and nozzle: every native preset supports the selected sheet.
json resolve_prusa3_materials(const json& request, const json& target, const std::filesystem::path& native_sources_root);

}  // namespace zorvik
