#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// Each scans the entries of a JSON array and stops at the first hit (JSON equality).
// Entries are read with strict member access, except by the last, which only tests membership.
bool any_entry_has_build_plate_uid(const json& entries, const json& build_plate_uid);
bool any_entry_matches_build_plate_uid(const json& entries, const json& binding);
bool any_entry_has_native_filament_profile_name(const json& entries);

}  // namespace zorvik
