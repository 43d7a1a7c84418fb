#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// Scans the entries of a JSON array, read with strict member access, and stops at the first hit
// (JSON equality); the other scans of this kind are in targets.hpp.
bool any_entry_has_build_plate_uid(const json& entries, const json& build_plate_uid);

}  // namespace zorvik
