#pragma once

#include <filesystem>

#include "common/json_parse.hpp"

namespace zorvik {

// The PrusaSlicer 3 native source catalog, read from prusa-3/catalog.json below the root.
json list_prusa3_source_catalog(const std::filesystem::path& native_sources_root);

}  // namespace zorvik
