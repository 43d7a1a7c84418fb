#pragma once

#include <cstdint>

#include "common/json_parse.hpp"
#include "slots/compact_matrix.hpp"

namespace zorvik {

// The matrix is slots x slots per nozzle, so both counts are capped before anything is built.
void check_flush_counts(std::uint64_t slot_count, std::uint64_t nozzle_count);

// Replaces flush_volumes_matrix by `nozzle_count` equal blocks derived from a vector of two
// volumes per slot; writes nothing unless the vector holds exactly 2 * slot_count entries.
void build_flush_matrix(json& project, std::uint64_t slot_count, std::uint64_t nozzle_count,
                        MatrixForm form = MatrixForm::array);

// Whether build_flush_matrix would write a matrix; refuses what it refuses, writing nothing.
bool flush_matrix_buildable(const json& project, std::uint64_t slot_count, std::uint64_t nozzle_count);

// The target's default volume between two different slots (the sum of its load and unload
// volumes, as build_flush_matrix writes it), or null when the target has no flush defaults.
json default_flush_cell(const json& package_dialect);

}  // namespace zorvik
