#pragma once

#include <cstdint>

#include "common/json_parse.hpp"
#include "slots/slots.hpp"

namespace zorvik {

// Fills flush_volumes_vector, the nozzle multiplier arrays and flush_volumes_matrix for
// `slot_count` slots from the dialect's flush_volume_defaults where the project lacks them. Without
// `build_matrix` a missing matrix is only checked (refused alike), for a caller that builds it later.
void apply_flush_volume_defaults(json& project, const json& package_dialect, std::uint64_t slot_count,
                                 bool build_matrix = true, MatrixForm form = MatrixForm::array);

}  // namespace zorvik
