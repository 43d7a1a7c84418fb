#pragma once

#include <cstdint>
#include <string_view>

#include "common/json_parse.hpp"
#include "slots/slots.hpp"

namespace zorvik {

// The colour of the palette entry at `index`, which must be non-empty text.
const json& palette_colour(const json& entry, std::uint64_t index);

// True for a compact layout (exactly n output slots), false for a preserving one.
bool resolve_compact_slot_mode(const json& source_snapshot, const json& request, const json& target,
                               std::uint64_t n);

}  // namespace zorvik
