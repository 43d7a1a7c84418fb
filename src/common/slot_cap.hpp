#pragma once

#include <cstdint>

namespace zorvik {

// The largest slot count a request, a project or a data file may ask for. Every count from input
// that sizes per-slot output (slots, slot-pair matrices, nozzles, variants, tools, colours, head
// and tail entries) stops here; each room words its own refusal.
inline constexpr std::uint64_t max_slot_count = 256;

// The refusals spell the number out so a sentence can be found by the text a user reports.
static_assert(max_slot_count == 256);

}  // namespace zorvik
