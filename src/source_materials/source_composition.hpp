#pragma once

#include <cstdint>
#include <string_view>

#include "common/json_parse.hpp"
#include "slots/slots.hpp"

namespace zorvik {

// The project with the request's source_materials palette carried into its filament slots:
// identity, slot layout, colours, per-slot values, flush volumes, slicer fields and the
// difference list, a built flush matrix held in `form`. The arguments are only read.
json compose_source_materials(json project, const json& request, const json& target,
                              MatrixForm form = MatrixForm::array);

// The colour of the palette entry at `index`, which must be non-empty text.
const json& palette_colour(const json& entry, std::uint64_t index);

// True for a compact layout (exactly n output slots), false for a preserving one.
bool resolve_compact_slot_mode(const json& source_snapshot, const json& request, const json& target,
                               std::uint64_t n);

}  // namespace zorvik
