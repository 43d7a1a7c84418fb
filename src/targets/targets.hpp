#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/json_parse.hpp"

// What other rooms use of the targets besides the functions below; every other header of the room is its own.
#include "targets/data_files.hpp"
#include "targets/entry_predicates.hpp"
#include "targets/filament_options.hpp"
#include "targets/hardware_bindings.hpp"
#include "targets/material_matching.hpp"
#include "targets/material_resolution.hpp"
#include "targets/native_sources.hpp"
#include "targets/packaged_targets.hpp"
#include "targets/profile_chain.hpp"
#include "targets/project_materials.hpp"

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

// The same answers as documents, for a caller that reads them as values: each text above is the
// compact dump of its document.
json list_targets_document(const std::filesystem::path& data_root);
json list_project_options_document(const json& request, const std::filesystem::path& data_root);
json list_native_fields_document(std::string_view slicer_id, std::string_view application_version,
                                 const std::filesystem::path& data_root);
json native_project_source_catalog_document(std::string_view slicer_id, std::string_view application_version,
                                            const std::filesystem::path& native_sources_root);

}  // namespace zorvik
