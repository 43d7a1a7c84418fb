#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Composition from a built-in native source selected by the request.
std::string compose_builtin_project_settings(std::string_view request_json, const std::filesystem::path& data_root);

// The material resolution of a built-in request: the palette matched against the target's
// native presets, without composing a project.
std::string resolve_project_materials(std::string_view request_json, const std::filesystem::path& data_root);
// The same resolution as a document, for a caller that reads it as a value.
json resolve_project_materials_document(const json& request, const std::filesystem::path& data_root);

// Composition from an explicit source project, with the request the caller has parsed.
std::string compose_explicit_project_settings(std::string_view project_json, json request,
                                              const std::filesystem::path& data_root);

// The same two roads for a caller that holds its inputs as documents and reads the result as one:
// the result's project_settings_json may still be the project document (write_composition_result_text
// gives the text the roads above return).
json compose_builtin_project_settings_document(const json& request, const std::filesystem::path& data_root);
json compose_explicit_project_settings_document(json project, json request, const std::filesystem::path& data_root);

}  // namespace zorvik
