#pragma once

#include <cstdint>

#include "common/json_parse.hpp"

namespace zorvik {

// A slot index or id: a JSON integer (signed or unsigned, never a real) that is not negative,
// else "PrusaSlicer 3: slot index must be a nonnegative integer".
std::uint64_t read_slot_index(const json& value);

}  // namespace zorvik
