#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// The target document that load_packaged_target selects, parsed once; every other document
// is still read and checked in full but not built.
json load_packaged_target_document(std::string_view slicer_id, std::string_view application_version,
                                   const std::filesystem::path& data_root);

// Only the `target_contract` of that document, for callers that need nothing else of it.
json load_packaged_target_contract(std::string_view slicer_id, std::string_view application_version,
                                   const std::filesystem::path& data_root);

// The texts that load_packaged_target gives for each slicer's only target, in order, from one
// pass over the documents; it fails as those lookups made one after another would.
std::vector<std::string> load_packaged_targets(std::span<const std::string> slicer_ids,
                                               const std::filesystem::path& data_root);

}  // namespace zorvik
