#pragma once

#include "common/json_parse.hpp"
#include "targets/native_sources.hpp"

namespace zorvik {

// One option per entry of the source's print_profile_options: name, available, and the
// resolved layer_height or the unavailable_reason.
json list_print_profile_options(const json& native_source, NativeSourceCatalog& catalog);

}  // namespace zorvik
