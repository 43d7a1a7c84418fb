#pragma once

#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// Merges a registry machine template into a project template: machine identity always;
// further members, difference list and filament profile in the FlashStudio and
// compatibility modes; the nozzle-size rename; the version; the project identity members.
json merge_registry_into_template(json template_value, const json& registry, const json& options,
                                  const std::string& kind);

}  // namespace zorvik
