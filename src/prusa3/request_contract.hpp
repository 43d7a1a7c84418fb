#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// Refuses ("PrusaSlicer 3: request slicer/version differs from target") a request whose
// slicer_id or application_version differs from the target's target_contract (JSON equality).
void check_request_matches_target_contract(const json& request, const json& target);

}  // namespace zorvik
