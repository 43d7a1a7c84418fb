#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// Each distinct selected preset's extruder variants, and the list each slot's preset has.
struct SlotVariants {
    std::vector<std::vector<std::string>> lists;
    std::vector<std::size_t> of_slot;
};

// The selected native filament profiles combined the way the target stores them: material keys
// as per-slot groups in slot order, printer and process keys once (they must agree). From eight
// slots on, a material key that the composition reads only as a whole and whose presets each hold
// one text is one compact value (slots/slots.hpp). For a variant-aware target
// `variants` receives each slot profile's extruder variants.
// `defaults_only_keys`, when given, receives the printer and process keys that only the schema
// defaults supplied: they must not overwrite a machine's or process's own value.
// The snapshot takes the profiles' setting values over: each profile keeps its keys, and its
// metadata values, but no setting value.
json compose_filament_snapshot(const std::vector<json*>& profiles, const std::vector<std::string>& names,
                               const json& target, SlotVariants& variants,
                               std::set<std::string, std::less<>>* defaults_only_keys = nullptr);

// `slots` copies of one text as the snapshot's per-slot value of `key`, held compactly where a
// material key's texts are.
json repeated_slot_text(std::string_view key, const json& text, std::size_t slots);

}  // namespace zorvik
