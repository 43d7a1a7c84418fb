#pragma once

#include <cstdint>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// The colour of a slot the palette does not cover: source_slot_colours["Slot <i+1>"], else
// source_slot_colours["<i>"], else "#C8C8C8". A colour that is not non-empty text is refused.
json default_slot_colour(const json& slot_colours, std::uint64_t slot_index);

}  // namespace zorvik
