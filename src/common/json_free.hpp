#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// Empties every container of the document, the innermost first. The library frees a document by
// moving every value it holds onto one growing stack; emptied this way, each value is freed where
// it lies, which is cheaper for a large document of many small values (a palette's per-slot arrays).
void empty_innermost_first(json& document);

}  // namespace zorvik
