#pragma once

#include <cstdint>
#include <string_view>

#include "common/json_parse.hpp"
#include "common/slot_cap.hpp"

namespace zorvik {

// The value as a number when it is a JSON integer from 0 to the cap, else fails with
// "<member> must be a non-negative integer of at most 256".
std::uint64_t read_slot_number(const json& value, std::string_view member);

}  // namespace zorvik
