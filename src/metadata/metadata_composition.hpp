#pragma once

#include <string>
#include <string_view>

namespace zorvik {

// The package description for a project, a metadata request and the text of the target
// document they select (PrusaSlicer 3 targets are handed to their own composer).
std::string compose_metadata_components(std::string_view project_json, std::string_view request_json,
                                        std::string_view target_json);

// Whether the module is built for this slicer and version (the built-in list, not the data).
bool is_supported_target(std::string_view slicer_id, std::string_view application_version);

}  // namespace zorvik
