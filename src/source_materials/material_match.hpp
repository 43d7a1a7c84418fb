#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// How one palette entry is served by the source project's slots.
struct SourceMaterialMatch {
    std::string requested;  // the entry's normalised material type
    std::string type;     // written as filament_type when a slot is converted to PETG
    std::string display;  // renames presets; finds the slot of a specific PETG variant
    std::optional<std::uint64_t> source_slot;
    bool petg = false;
    bool resolved = false;  // false only for an entry with neither an explicit type nor a PETG name
    bool generic = true;    // false only for an explicit, specific PETG variant
};

// The source slot whose settings serve the palette entry at position `own_slot`: the slot whose
// preset the entry names, else its own slot when that holds the material, else the first slot of
// the material. An entry with neither an explicit material_type nor a PETG name gives the blank
// match without searching.
SourceMaterialMatch match_source_material(const json& entry, const json& source_snapshot, std::uint64_t own_slot);

// What the entry asks for, before any slot is searched: the blank match for an entry with neither
// an explicit material_type nor a PETG name; `requested` is empty for an explicit type of spaces.
SourceMaterialMatch describe_source_material(const json& entry);

// Refuses a source slot that filament_source_slots names for a palette entry when it holds another
// material than the entry asks for, by the rules that find a slot for the entry (its preset name,
// or its material type and aliases). An entry that asks for no material type takes any slot.
void check_named_source_slots(const json& source_snapshot, const json& request);

}  // namespace zorvik
