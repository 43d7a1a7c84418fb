#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// The wipe-tower prime volume of a native `configuration` object: the purge part (custom
// wiping matrix, purge multipliers, minimal purge) plus the ramming part.
double compute_prusa3_prime_volume(const json& configuration);

}  // namespace zorvik
