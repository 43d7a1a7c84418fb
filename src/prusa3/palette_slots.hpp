#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// Whether the preset of native slot `slot` (of a configuration's preset.materials and
// filament_settings) serves a palette material type: the native type it is aliased to, and for a
// type the target's type_presets give a preset of its own (carbon-fibre PETG, which the native
// presets type PETG), that preset. A type that is no text fails with the library's type error.
bool prusa3_slot_serves_type(const json& type, const json& materials, const json& filament, std::size_t slot,
                             const json& target);

// The native slot each of the first `requested` slots reads where the request maps none itself:
// the preset a palette entry names (native_filament_profile_name) where a slot loading it serves
// the entry's type, else a slot whose preset serves that type; its own slot where that one does,
// else the first. A slot with neither, past the palette, with an entry that is no object or with a
// type that is no text, or that no native slot serves, reads its own (the application refuses
// what is wrong there). `requested` is at most the count of native slots.
std::vector<std::uint64_t> plan_prusa3_palette_slots(const json& palette, std::size_t requested, const json& materials,
                                                     const json& filament, const json& target);

}  // namespace zorvik
