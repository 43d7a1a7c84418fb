#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// How one palette entry is served by the source project's slots.
struct SourceMaterialMatch {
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

}  // namespace zorvik
