#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik {

// Compact JSON text of the one target document for a slicer and version; an empty
// version selects the slicer's only installed target.
std::string load_packaged_target(std::string_view slicer_id, std::string_view application_version,
                                 const std::filesystem::path& data_root);

std::string list_targets(const std::filesystem::path& data_root);
std::string list_project_options(std::string_view request_json, const std::filesystem::path& data_root);
std::string list_native_fields(std::string_view slicer_id, std::string_view application_version,
                               const std::filesystem::path& data_root);
std::string native_project_source_catalog(std::string_view slicer_id, std::string_view application_version,
                                          const std::filesystem::path& native_sources_root);

}  // namespace zorvik
