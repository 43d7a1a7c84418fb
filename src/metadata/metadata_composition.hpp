#pragma once

#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// The package description for a project, the parsed metadata request (with the repeated keys
// its parse recorded, refused after the project's checks) and the target document they select
// (PrusaSlicer 3 targets are handed to their own composer).
std::string compose_metadata_components(std::string_view project_json, json request, const DuplicateKeys& request_repeats,
                                        const json& target);

// Whether the module is built for this slicer and version (the built-in list, not the data).
bool is_supported_target(std::string_view slicer_id, std::string_view application_version);

}  // namespace zorvik
