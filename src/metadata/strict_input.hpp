#pragma once

#include <string>
#include <string_view>

#include "common/json_parse.hpp"
#include "metadata/metadata_components_error.hpp"

namespace zorvik {

// The text as one JSON object with every repeated key refused; failures are
// MetadataComponentsError naming `label`.
json parse_json_object_no_duplicates(std::string_view text, std::string_view label);

}  // namespace zorvik
