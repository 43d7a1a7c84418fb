#pragma once

#include <filesystem>

#include "common/json_parse.hpp"

namespace zorvik {

// The project options of the PrusaSlicer 3 catalog configuration for the request's machine and nozzle.
json list_prusa3_project_options(const json& request, const json& target,
                                 const std::filesystem::path& native_sources_root);

}  // namespace zorvik
