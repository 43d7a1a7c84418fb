#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik {

// Composition from a built-in native source selected by the request.
std::string compose_builtin_project_settings(std::string_view request_json, const std::filesystem::path& data_root);

// Composition from an explicit source project.
std::string compose_explicit_project_settings(std::string_view project_json, std::string_view request_json,
                                              const std::filesystem::path& data_root);

}  // namespace zorvik
