#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// The one accepted full form of a PrusaSlicer 3 native project: an exported config container
// (members `configuration` and `preset`) is wrapped into a project with one default bed; a
// full project passes the same checks, so normalising twice is harmless. Fails with
// "PrusaSlicer 3: ..." or the JSON library's errors.
json normalize_prusa3_project(json document);

}  // namespace zorvik
