#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// The layout facts of a flat project settings object (bed, nozzles, layer limits, brim and
// wipe tower), with the target's native wipe-tower defaults filled in first; the project is
// taken by value because those defaults are written into it.
json compute_project_layout(json project, const json& target);

}  // namespace zorvik
