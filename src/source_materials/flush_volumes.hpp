#pragma once

#include <cstdint>

#include "common/json_parse.hpp"

namespace zorvik {

// Fills flush_volumes_vector, the nozzle multiplier arrays and flush_volumes_matrix for
// `slot_count` slots from the dialect's flush_volume_defaults where the project lacks them.
void apply_flush_volume_defaults(json& project, const json& package_dialect, std::uint64_t slot_count);

// Replaces flush_volumes_matrix by `nozzle_count` equal blocks derived from a vector of two
// volumes per slot; writes nothing unless the vector holds exactly 2 * slot_count entries.
void build_flush_matrix(json& project, std::uint64_t slot_count, std::uint64_t nozzle_count);

// The flush volumes of a finished project for its slot count (FlashStudio palettes get a
// one-nozzle matrix).
void apply_project_flush_volumes(json& project, const json& request, const json& target);

// The target's default volume between two different slots (the sum of its load and unload
// volumes, as build_flush_matrix writes it), or null when the target has no flush defaults.
json default_flush_cell(const json& package_dialect);

}  // namespace zorvik
