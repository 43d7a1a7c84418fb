#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// How a target fits an imported project's slots to a palette, as its package dialect's
// `source_palette` flags say; a flag the target data leaves out (or gives as no boolean) is off.
struct PaletteRules {
    enum class FirstVariant { never, compact, always };

    bool registry_source_compacts = false;
    bool normalised_difference_list = false;
    FirstVariant first_variant_per_slot = FirstVariant::never;
    bool compact_per_extruder_groups = false;
    bool native_slot_fields = false;
    bool untyped_slots_take_default_profile = false;
    bool palette_flush_matrix_one_nozzle = false;

    bool keeps_first_variant(bool compact) const {
        return first_variant_per_slot == FirstVariant::always ||
               (first_variant_per_slot == FirstVariant::compact && compact);
    }
};

PaletteRules read_palette_rules(const json& target);

}  // namespace zorvik
