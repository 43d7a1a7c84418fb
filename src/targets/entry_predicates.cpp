/*
 * Early-exit scans over a JSON array, false when it is empty: the two build plate scans read
 * build_plate_uid strictly from each entry they reach, while the profile name scan passes over
 * entries that are not objects or lack the member.
 */
#include "targets/entry_predicates.hpp"

#include "targets/targets.hpp"

namespace zorvik {

bool any_entry_has_build_plate_uid(const json& entries, const json& build_plate_uid) {
    for (const json& entry : entries) {
        if (entry.at("build_plate_uid") == build_plate_uid) return true;
    }
    return false;
}

bool any_entry_matches_build_plate_uid(const json& entries, const json& binding) {
    for (const json& entry : entries) {
        if (entry.at("build_plate_uid") == binding.at("build_plate_uid")) return true;
    }
    return false;
}

bool any_entry_has_native_filament_profile_name(const json& entries) {
    for (const json& entry : entries) {
        if (entry.is_object() && entry.contains("native_filament_profile_name")) return true;
    }
    return false;
}

}  // namespace zorvik
