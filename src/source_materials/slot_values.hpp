#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "slots/slots.hpp"
#include "source_materials/material_match.hpp"

namespace zorvik {

// Copies the material values of each matched source slot into its output slot, converting
// to generic PETG where the source has no PETG slot; records changed keys in a scoped list.
// `matches` holds one entry per palette slot, so the palette reader's cap bounds it.
void fill_source_slot_values(json& project, const json& source_snapshot,
                             const std::vector<SourceMaterialMatch>& matches, bool normalised,
                             const DifferenceListLayout& layout);

}  // namespace zorvik
