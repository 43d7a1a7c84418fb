#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// How one composition maps the source project's filament slots onto its output slots.
struct SlotPlan {
    bool compact = false;
    bool disable_cut_retraction = false;
    std::uint64_t source_slot_count = 0;
    std::uint64_t output_slot_count = 0;
    std::uint64_t default_source_slot = 0;
    // Per output slot, the source slot the request names for it; absent where it names none.
    std::vector<std::optional<std::uint64_t>> source_slots;
};

// Reads filament_slot_mode, filament_colour, filament_multi_colour, default_filament_source_slot,
// filament_source_slots and disable_cut_retraction of the request once.
SlotPlan plan_filament_slots(const json& request, std::uint64_t source_slot_count);

// True when some output slot names its source slot explicitly.
bool has_explicit_source_slot(const SlotPlan& plan);

// Keeps the first of two variants per slot in the machine's first_variant_per_slot_keys arrays.
void apply_first_variant_per_slot(json& project, const json& machine_binding, std::uint64_t slot_count);

}  // namespace zorvik
