#pragma once

#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Refuses the first request member, in ascending key order, that is neither one of the fixed
// request fields nor named by the target's process contract.
void check_request_fields(const json& request, const json& target);

// The canonical machine must list the nozzle and the plate, and both must exist as canonical entries.
void check_canonical_machine_support(const json& canonical, std::string_view machine_uid,
                                     std::string_view nozzle_uid, std::string_view build_plate_uid);

}  // namespace zorvik
