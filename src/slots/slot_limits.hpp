#pragma once

#include <cstdint>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// The largest slot count a request or a data file may ask for. Every count from input that sizes
// per-slot output (slots, slot-pair matrices, nozzles, variants, head and tail entries) stops here.
inline constexpr std::uint64_t max_slot_count = 256;

// A count above the cap fails with "<member> must not hold more than 256 <items>".
void check_slot_count(std::uint64_t count, std::string_view member, std::string_view items);

// The value as a number when it is a JSON integer from 0 to the cap, else fails with
// "<member> must be a non-negative integer of at most 256".
std::uint64_t read_slot_number(const json& value, std::string_view member);

}  // namespace zorvik
